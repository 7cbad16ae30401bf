#pragma once

#include <memory>
#include <string>

#include "engine/object/Ref.h"
#include "engine/render/CameraFilter.h"

namespace nh {
class Camera;
class Shader;
class Texture;
} // namespace nh

// The screen-blood overlay on its own camera. Writers just assign the three statics; the overlay
// fades the fresh wound every frame, keeps its camera on only while any level is above 0 (so an
// unhurt player costs nothing) and blends the blood picture over the view.
class BleedBehavior : public nh::CameraFilter {
public:
    static inline float BloodAmount = 0.0f;    // a fresh wound: 1 on a hit, faded here
    static inline float BleedAmount = 0.0f;    // steady bleeding
    static inline float minBloodAmount = 0.0f; // a floor under the overlay

    float TestingBloodAmount = 0.5f; // what a preview without play shows
    float EdgeSharpness = 1.0f;
    float minAlpha = 0.0f;
    float maxAlpha = 1.0f;
    float distortion = 0.2f;
    bool autoFadeOut = true;
    float autoFadeOutAbsReduc = 0.05f; // per second
    float autoFadeOutRelReduc = 0.5f;  // share lost per second
    float updateSpeed = 20.0f;
    float prevBloodAmount = 0.0f;
    std::shared_ptr<nh::Texture> Image;
    std::shared_ptr<nh::Texture> Normals;
    // Scene data names the two pictures (textures under the assets folder); loaded at creation when
    // code has not set them.
    std::string ImageName;
    std::string NormalsName;
    nh::Ref<nh::Camera> cam;

    // For scene and graph wiring.
    void SetBloodAmount(float value) { BloodAmount = value; }
    void SetBleedAmount(float value) { BleedAmount = value; }

    const char* shaderName() const override { return "Filters/NormalOverlay"; }

    // The strength the drawn overlay moves towards this frame.
    float TargetAmount() const;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void Prepare(nh::Material& material, int width, int height) override;

private:
    bool hasMaterial_ = false;
};
