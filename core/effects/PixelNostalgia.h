#pragma once

#include <array>
#include <memory>

#include "engine/base/Vector2.h"
#include "engine/render/CameraFilter.h"

namespace nh {
class Texture;
class Texture2D;
} // namespace nh

// An old console's picture: a low-resolution grid (a share of the camera's size, or the fixed
// `windowSize`) with fewer bits per channel and an ordered dither, optionally drawn as text glyphs
// (`doAscii`) or as red, green and blue CRT cells (`doCRT`). The dither tiles are built once, when
// the filter is first enabled.
class PixelNostalgia : public nh::CameraFilter {
public:
    // Tiles of 2 x 2, 3 x 3, 4 x 4 and 8 x 8, each row by row.
    static const std::array<std::array<int, 64>, 4> dithers;
    static constexpr int TileSides[4] = {2, 3, 4, 8};

    std::array<std::shared_ptr<nh::Texture2D>, 4> bayerTextures;
    std::shared_ptr<nh::Texture> asciiLUT;
    int bayerIndex = 3;
    nh::Vector2 windowSize{256, 240};
    int rBitDepth = 8;
    int gBitDepth = 8;
    int bBitDepth = 8;
    int ditherSeparation = 256;
    bool doDithering = true;
    bool matchCameraSize = true;
    bool doAscii = false;
    bool doCRT = false;
    float scalarSize = 0.25f;
    bool disableInScene = false;

    const char* shaderName() const override { return "Filters/PixelDither"; }
    bool passesThrough() const override { return passThrough_; }
    // 0 -> 2, 1 -> 3, 2 -> 4, anything else -> 8.
    static int TileIndex(int bayerIndex) { return bayerIndex >= 0 && bayerIndex <= 2 ? bayerIndex : 3; }
    // The tile of `index` as a texture: entry e of an n x n tile is the byte floor(e / (n*n - 1) * 255).
    static std::shared_ptr<nh::Texture2D> MakeBayerTexture(int index);

protected:
    void OnEnable() override;
    void Prepare(nh::Material& material, int width, int height) override;

private:
    bool passThrough_ = false;
};
