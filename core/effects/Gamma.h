#pragma once

#include <memory>
#include <vector>

#include "engine/base/Vector2.h"
#include "engine/render/CameraFilter.h"

namespace nh {
class Texture2D;
} // namespace nh

enum class ColorCorrectionMode { Simple = 0, Advanced = 1 };

// Brightness on the player's camera: every colour goes through lookup tables built from `channels`
// scaled by `gamma` (1 leaves the picture as it is). The tables are rebuilt only when gamma changes.
class Gamma : public nh::CameraFilter {
public:
    // The colour response before scaling, as (t, value) keys joined by straight lines.
    std::vector<nh::Vector2> channels{{0.0f, 0.0f}, {1.0f, 1.0f}};
    bool useDepthCorrection = true;
    float gamma = 1.0f;
    ColorCorrectionMode mode = ColorCorrectionMode::Simple;
    bool updateTextures = true;
    bool updateTexturesOnStartup = true;
    float oldGamma = -1.0f;

    std::shared_ptr<nh::Texture2D> rgbChannelTex;      // 256 x 4: rows 0-2 red, green, blue
    std::shared_ptr<nh::Texture2D> rgbDepthChannelTex; // the same for the depth-aware pass
    std::shared_ptr<nh::Texture2D> zCurveTex;          // 256 x 1

    void SetMenuGamma() { gamma = 1.0f; }
    void UpdateParameters();
    float EvaluateChannels(float t) const;
    // Table builds so far (the rebuild-only-on-change rule is visible through it).
    int buildCount() const { return builds_; }

    const char* shaderName() const override { return "Filters/Gamma"; }
    // A table that maps every value to itself changes nothing: the frame skips the pass.
    bool passesThrough() const override { return identity_; }

protected:
    void Start() override;
    void Update() override;
    void Prepare(nh::Material& material, int width, int height) override;

private:
    int builds_ = 0;
    bool identity_ = false;
};
