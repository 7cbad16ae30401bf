/*
 * Gives the picture a retro look by reducing colour depth and drawing it on a coarse cell grid,
 * with optional dithering, text glyphs or a CRT style. OnEnable readies the glyph strip and four
 * dither tiles; Prepare then sends the settings to the material and picks the shader pass. The
 * tiles are built from the tables below and kept, so enabling again does not rebuild them.
 */
#include "core/effects/PixelNostalgia.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/object/GameObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"

NH_REGISTER(PixelNostalgia, "PixelNostalgia")
    .Base<nh::CameraFilter>()
    .Field("asciiLUT", &PixelNostalgia::asciiLUT)
    .Field("bayerIndex", &PixelNostalgia::bayerIndex)
    .Field("windowSize", &PixelNostalgia::windowSize)
    .Field("rBitDepth", &PixelNostalgia::rBitDepth)
    .Field("gBitDepth", &PixelNostalgia::gBitDepth)
    .Field("bBitDepth", &PixelNostalgia::bBitDepth)
    .Field("ditherSeparation", &PixelNostalgia::ditherSeparation)
    .Field("doDithering", &PixelNostalgia::doDithering)
    .Field("matchCameraSize", &PixelNostalgia::matchCameraSize)
    .Field("doAscii", &PixelNostalgia::doAscii)
    .Field("doCRT", &PixelNostalgia::doCRT)
    .Field("scalarSize", &PixelNostalgia::scalarSize)
    .Field("disableInScene", &PixelNostalgia::disableInScene);

// Each row has room for 64 entries; the shorter ones are filled up with zeros, and only the first
// n x n are read. Entries run from 0 to n x n - 1, which the scaling in MakeBayerTexture relies
// on.
const std::array<std::array<int, 64>, 4> PixelNostalgia::dithers = {{
    {0, 2, 3, 1},
    {0, 7, 3, 6, 5, 2, 4, 1, 8},
    {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5},
    {0,  48, 12, 60, 3,  51, 15, 63, 32, 16, 44, 28, 35, 19, 47, 31, 8,  56, 4,  52, 11, 59,
     7,  55, 40, 24, 36, 20, 43, 27, 39, 23, 2,  50, 14, 62, 1,  49, 13, 61, 34, 18, 46, 30,
     33, 17, 45, 29, 10, 58, 6,  54, 9,  57, 5,  53, 42, 26, 38, 22, 41, 25, 37, 21},
}};

std::shared_ptr<nh::Texture2D> PixelNostalgia::MakeBayerTexture(int index) {
    const int n = TileSides[TileIndex(index)];
    auto tile = std::make_shared<nh::Texture2D>(n, n);
    tile->filterMode = nh::FilterMode::Point;
    tile->wrapMode = nh::TextureWrapMode::Repeat;
    std::vector<uint8_t>& bytes = tile->mutableRgba();
    for (int p = 0; p < n * n; ++p) {
        // Dividing by n x n - 1 makes the largest entry exactly 255. With n = 8, entry 32 gives 32
        // / 63 x 255 = 129.5, stored as 129.
        const auto value = static_cast<uint8_t>(
            std::floor(static_cast<float>(dithers[TileIndex(index)][p]) / static_cast<float>(n * n - 1) * 255.0f));
        std::fill_n(bytes.begin() + p * 4, 4, value);
    }
    tile->Apply();
    return tile;
}

void PixelNostalgia::OnEnable() {
    if (!asciiLUT) {
        std::string error;
        auto strip = nh::Texture2D::Load("ascii-lut-gradient", &error);
        if (strip) {
            strip->filterMode = nh::FilterMode::Point;
            asciiLUT = strip;
        } else {
            // The strip stays null after a failure, so the next enable tries again and Prepare
            // meanwhile chooses a pass without glyphs.
            nh::Log::Warning("PixelNostalgia on \"", gameObject().name(), "\": asciiLUT: ", error,
                             "; the text look draws plain cells");
        }
    }
    for (int i = 0; i < 4; ++i)
        if (!bayerTextures[i]) bayerTextures[i] = MakeBayerTexture(i);
}

void PixelNostalgia::Prepare(nh::Material& material, int width, int height) {
    // Worked out anew on each call, so renaming the object or changing the flag takes effect at
    // the next one.
    passThrough_ = disableInScene && gameObject().name() == "SceneCamera";
    if (passThrough_) return;
    // Gives the step between kept levels on a 256-value scale: depth 8 gives 1, depth 5 gives 8.
    // Depths outside 1 to 8 are clamped, so 0 acts as 1 and gives 128.
    auto bits = [](int depth) { return 256.0f / std::pow(2.0f, static_cast<float>(std::clamp(depth, 1, 8))); };
    material.SetVector("bitsPerChannel", {bits(rBitDepth), bits(gBitDepth), bits(bBitDepth), 0});
    const int tile = TileIndex(bayerIndex);
    if (!bayerTextures[tile]) bayerTextures[tile] = MakeBayerTexture(tile);
    material.SetTexture("orderedBayer", bayerTextures[tile]);
    material.SetInt("levels", ditherSeparation);
    const auto matrix = static_cast<float>(TileSides[tile]);
    // The grid follows the picture here: a scalarSize of 0.5 on a width of 641 gives 320 cells.
    // Otherwise windowSize sets it.
    if (matchCameraSize) {
        // A grid of no cells would divide by zero in the shader.
        material.SetVector("screenSize",
                           {std::max(1.0f, std::floor(scalarSize * static_cast<float>(width))),
                            std::max(1.0f, std::floor(scalarSize * static_cast<float>(height))), matrix, 0});
    } else {
        material.SetVector("screenSize", {std::max(1.0f, windowSize.x), std::max(1.0f, windowSize.y), matrix, 0});
    }
    const bool glyphs = doAscii && asciiLUT;
    material.SetTexture("ascii", glyphs ? asciiLUT : nullptr);
    material.SetInt("_Dither", doDithering ? 1 : 0);
    // Glyphs win over CRT, and CRT over plain dithering. With doAscii and doCRT on but no strip
    // loaded, the result is pass 3.
    pass = glyphs ? 2 : doCRT ? 3 : doDithering ? 0 : 1;
}
