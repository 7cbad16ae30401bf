/*
 * Adjusts brightness by baking the response curve and gamma into lookup textures that the shader
 * reads. Update rebuilds them when gamma differs from the last built value, and Prepare can force
 * one build before binding them. Each build also decides whether the tables change nothing, which
 * lets the frame skip the pass.
 */
#include "core/effects/Gamma.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/base/Mathf.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"

NH_REGISTER_ENUM(ColorCorrectionMode, {"Simple", ColorCorrectionMode::Simple},
                 {"Advanced", ColorCorrectionMode::Advanced});

NH_REGISTER(Gamma, "Gamma")
    .Base<nh::CameraFilter>()
    .Field("channels", &Gamma::channels)
    .Field("useDepthCorrection", &Gamma::useDepthCorrection)
    .Field("gamma", &Gamma::gamma)
    .Field("mode", &Gamma::mode)
    .Field("updateTextures", &Gamma::updateTextures)
    .Field("updateTexturesOnStartup", &Gamma::updateTexturesOnStartup)
    .Op("SetMenuGamma", &Gamma::SetMenuGamma);

namespace {

std::shared_ptr<nh::Texture2D> MakeTable(int width, int height) {
    auto texture = std::make_shared<nh::Texture2D>(width, height);
    texture->filterMode = nh::FilterMode::Bilinear;
    // Clamping keeps lookups at 0 and 1 from blending with the opposite end of the table.
    texture->wrapMode = nh::TextureWrapMode::Clamp;
    return texture;
}

} // namespace

float Gamma::EvaluateChannels(float t) const {
    if (channels.empty()) return t;
    if (t <= channels.front().x) return channels.front().y;
    // Keys must ascend in t, as the first segment reaching t is used. With keys (0, 0), (0.5,
    // 0.8), (1, 1), t = 0.25 gives 0.4. Outside the keys the end values hold.
    for (size_t i = 1; i < channels.size(); ++i) {
        const nh::Vector2 a = channels[i - 1];
        const nh::Vector2 b = channels[i];
        if (t <= b.x) return b.x > a.x ? a.y + (b.y - a.y) * (t - a.x) / (b.x - a.x) : b.y;
    }
    return channels.back().y;
}

void Gamma::UpdateParameters() {
    if (!rgbChannelTex) rgbChannelTex = MakeTable(256, 4);
    if (!rgbDepthChannelTex) rgbDepthChannelTex = MakeTable(256, 4);
    if (!zCurveTex) zCurveTex = MakeTable(256, 1);
    // One entry that is off clears this for the whole build. At gamma 1.2 on the default line, 0.2
    // becomes 0.24, far beyond the tolerance of about 0.002.
    identity_ = true;
    for (int i = 0; i <= 255; ++i) {
        const float t = static_cast<float>(i) / 255.0f;
        const float a = nh::Mathf::Clamp01(EvaluateChannels(t));
        // The small addition guards against i / 255 x 255 landing just under i, where floor would
        // hit the column before and leave this one unwritten.
        const int x = static_cast<int>(std::floor(t * 255.0f + 1e-4f));
        // The tables hold 8 bits a channel, so gamma x a above 1 is stored as white.
        const nh::Color value{gamma * a, gamma * a, gamma * a, gamma};
        // Within half a step of the 8-bit table, the entry gives back what it was given.
        identity_ = identity_ && std::abs(std::min(1.0f, gamma * a) - t) < 0.5f / 255.0f;
        for (int row = 0; row < 3; ++row) {
            rgbChannelTex->SetPixel(x, row, value);
            rgbDepthChannelTex->SetPixel(x, row, value);
        }
        zCurveTex->SetPixel(x, 0, value);
    }
    rgbChannelTex->Apply();
    rgbDepthChannelTex->Apply();
    zCurveTex->Apply();
    oldGamma = gamma;
    ++builds_;
}

void Gamma::Start() {
    // Differs from any ordinary gamma, so the first Update builds the tables.
    oldGamma = -1.0f;
    // Without its shader the filter could only draw wrongly: it reports that and stands aside, and
    // the picture goes through unchanged.
    if (!filterMaterial().shader()) {
        nh::Log::Error("Gamma: the shader \"", shaderName(), "\" is not available; brightness is left as it is");
        SetEnabled(false);
    }
}

void Gamma::Update() {
    // Only gamma is watched; after editing channels, call UpdateParameters.
    if (gamma != oldGamma) UpdateParameters();
}

void Gamma::Prepare(nh::Material& material, int, int) {
    if (updateTexturesOnStartup) {
        UpdateParameters();
        updateTexturesOnStartup = false;
    }
    material.SetTexture("_RgbTex", rgbChannelTex);
    if (useDepthCorrection) {
        material.SetTexture("_ZCurve", zCurveTex);
        material.SetTexture("_RgbDepthTex", rgbDepthChannelTex);
    }
    material.SetFloat("_Saturation", 1.0f);
}
