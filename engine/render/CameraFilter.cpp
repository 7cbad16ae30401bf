/*
 * Turns the settings of each screen effect into the uniforms its shader reads. The registrations
 * name the fields for the reflection system. At draw time PrepareForPass fetches the filter's
 * material, made on first use, and hands it to the subclass's Prepare, which brings risky values
 * into range and writes them under the exact names the GLSL bodies declare. The gamma and dither
 * filters also build small textures on the CPU and keep them until the setting behind them
 * changes. Clamping touches what goes to the material, not the fields, so a field may hold a value
 * outside the range that is drawn.
 */
#include "engine/render/CameraFilter.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Mathf.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"

namespace nh {

NH_REGISTER(CameraFilter, "CameraFilter").Field("pass", &CameraFilter::pass);
NH_REGISTER(GammaFilter, "GammaFilter").Base<CameraFilter>().Field("gamma", &GammaFilter::gamma);
NH_REGISTER(NormalOverlayFilter, "NormalOverlayFilter")
    .Base<CameraFilter>()
    .Field("amount", &NormalOverlayFilter::amount)
    .Field("edgeSharpness", &NormalOverlayFilter::edgeSharpness)
    .Field("distortion", &NormalOverlayFilter::distortion);
NH_REGISTER(BlurFilter, "BlurFilter").Base<CameraFilter>().Field("radius", &BlurFilter::radius);
NH_REGISTER(MotionBlurFilter, "MotionBlurFilter").Base<CameraFilter>().Field("amount", &MotionBlurFilter::amount);
NH_REGISTER(PixelDitherFilter, "PixelDitherFilter")
    .Base<CameraFilter>()
    .Field("rBitDepth", &PixelDitherFilter::rBitDepth)
    .Field("gBitDepth", &PixelDitherFilter::gBitDepth)
    .Field("bBitDepth", &PixelDitherFilter::bBitDepth)
    .Field("bayerIndex", &PixelDitherFilter::bayerIndex)
    .Field("levels", &PixelDitherFilter::levels)
    .Field("doDithering", &PixelDitherFilter::doDithering)
    .Field("scalarSize", &PixelDitherFilter::scalarSize);
NH_REGISTER(ColorPrecisionFilter, "ColorPrecisionFilter")
    .Base<CameraFilter>()
    .Field("colorPrecision", &ColorPrecisionFilter::colorPrecision)
    .Field("usePalette", &ColorPrecisionFilter::usePalette);
NH_REGISTER(VhsFilter, "VhsFilter")
    .Base<CameraFilter>()
    .Field("yScanline", &VhsFilter::yScanline)
    .Field("xScanline", &VhsFilter::xScanline)
    .Field("color", &VhsFilter::color);
NH_REGISTER(CrtFilter, "CrtFilter")
    .Base<CameraFilter>()
    .Field("distortion", &CrtFilter::distortion)
    .Field("gamma", &CrtFilter::gamma)
    .Field("yExtra", &CrtFilter::yExtra)
    .Field("curvatureSet1", &CrtFilter::curvatureSet1)
    .Field("curvatureSet2", &CrtFilter::curvatureSet2)
    .Field("dotWeight", &CrtFilter::dotWeight)
    .Field("scanSize", &CrtFilter::scanSize)
    .Field("rgb1", &CrtFilter::rgb1)
    .Field("rgb2", &CrtFilter::rgb2);
NH_REGISTER(GrainFilter, "GrainFilter")
    .Base<CameraFilter>()
    .Field("intensity", &GrainFilter::intensity)
    .Field("size", &GrainFilter::size);
NH_REGISTER(ColorLookupFilter, "ColorLookupFilter")
    .Base<CameraFilter>()
    .Field("lookup", &ColorLookupFilter::lookup)
    .Field("amount", &ColorLookupFilter::amount);
NH_REGISTER(OldTvScreenFilter, "OldTvScreenFilter")
    .Base<CameraFilter>()
    .Field("screenSaturation", &OldTvScreenFilter::screenSaturation)
    .Field("chromaticAberrationMagnetude", &OldTvScreenFilter::chromaticAberrationMagnetude)
    .Field("noiseMagnetude", &OldTvScreenFilter::noiseMagnetude)
    .Field("staticMagnetude", &OldTvScreenFilter::staticMagnetude)
    .Field("staticVertical", &OldTvScreenFilter::staticVertical);
NH_REGISTER(OldTvTubeFilter, "OldTvTubeFilter")
    .Base<CameraFilter>()
    .Field("scanlineCount", &OldTvTubeFilter::scanlineCount)
    .Field("radialDistortion", &OldTvTubeFilter::radialDistortion);
NH_REGISTER(NtscCrtFilter, "NtscCrtFilter")
    .Base<CameraFilter>()
    .Field("VideoMode", &NtscCrtFilter::VideoMode)
    .Field("DisplaySizeX", &NtscCrtFilter::DisplaySizeX)
    .Field("DisplaySizeY", &NtscCrtFilter::DisplaySizeY)
    .Field("StretchToDisplay", &NtscCrtFilter::StretchToDisplay)
    .Field("Curvature", &NtscCrtFilter::Curvature)
    .Field("EnableRollingFlicker", &NtscCrtFilter::EnableRollingFlicker)
    .Field("RFNoise", &NtscCrtFilter::RFNoise)
    .Field("LumaSharpen", &NtscCrtFilter::LumaSharpen);

// The material needs shaderName(), a pure virtual, so the base constructor could not make it; the
// first call does. Later calls return the same object, so values set on it stay until Prepare
// writes them again.
Material& CameraFilter::filterMaterial() {
    if (!material_) material_ = std::make_shared<Material>(shaderName());
    return *material_;
}

// Goes through filterMaterial() so that a Prepare override can rely on the material existing.
void CameraFilter::PrepareForPass(int width, int height) { Prepare(filterMaterial(), width, height); }

void GammaFilter::Prepare(Material& material, int, int) {
    // Zero or negative gamma would divide by zero in the curve: hold the smallest usable value.
    const float g = std::max(gamma, 1e-3f);
    // Compares the held value, not the field: moving gamma from 0 to -5 gives 0.001 both times and
    // rebuilds nothing.
    if (!lookup_ || g != builtFor_) {
        if (!lookup_) {
            // Four rows because the shader reads red, green and blue at heights 0.125, 0.375 and
            // 0.625, the centres of rows 0, 1 and 2. All rows get the same curve.
            lookup_ = std::make_shared<Texture2D>(256, 4);
            lookup_->filterMode = FilterMode::Bilinear;
            // Clamping keeps inputs near 0 and 1 from being filtered together with the opposite
            // end of the table.
            lookup_->wrapMode = TextureWrapMode::Clamp;
        }
        for (int x = 0; x < 256; ++x) {
            // With gamma 2, entry 64 is (64 / 255) ^ 0.5, about 0.50: a dark quarter tone comes
            // out as mid grey.
            const float v = std::pow(static_cast<float>(x) / 255.0f, 1.0f / g);
            for (int row = 0; row < 4; ++row) lookup_->SetPixel(x, row, {v, v, v, 1.0f});
        }
        lookup_->Apply();
        builtFor_ = g;
    }
    material.SetFloat("_Gamma", g);
    material.SetTexture("_RgbTex", lookup_);
}

void NormalOverlayFilter::Prepare(Material& material, int, int) {
    material.SetTexture("_BlendTex", image);
    material.SetTexture("_BumpMap", normals);
    // At 0 the shader closes its mask altogether; at 1 the threshold 1 - amount falls to 0, so the
    // slightest overlay alpha counts.
    material.SetFloat("_BlendAmount", Mathf::Clamp01(amount));
    material.SetFloat("_EdgeSharpness", edgeSharpness);
    material.SetFloat("_Distortion", distortion);
}

// At radius 0 the shader's 25 taps fall on one point and the picture comes back as it was.
void BlurFilter::Prepare(Material& material, int, int) { material.SetFloat("_Radius", std::max(0.0f, radius)); }

void MotionBlurFilter::Prepare(Material& material, int, int) {
    // At 1 the pass would return the previous result alone and the picture would freeze; 0.95 lets
    // a twentieth of each new frame in.
    material.SetFloat("_Amount", Mathf::Clamp(amount, 0.0f, 0.95f));
}

// Builds the tile on demand and keeps it, which is why the cache fields are mutable. Indices
// outside 0..2 are folded to 3 first, so -1 and 7 share one 8 x 8 tile. A new index makes a new
// texture, since the size differs, and a holder of the old one keeps it intact.
std::shared_ptr<Texture2D> PixelDitherFilter::bayerTexture() const {
    const int index = bayerIndex < 0 || bayerIndex > 2 ? 3 : bayerIndex;
    if (bayer_ && bayerBuiltFor_ == index) return bayer_;
    // Each table lists the ranks 0 to n * n - 1 once, row by row.
    static const int b2[4] = {0, 2, 3, 1};
    static const int b3[9] = {0, 7, 3, 6, 5, 2, 4, 1, 8};
    static const int b4[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
    const int n = index == 0 ? 2 : index == 1 ? 3 : index == 2 ? 4 : 8;
    bayer_ = std::make_shared<Texture2D>(n, n);
    // Thresholds must be read as they are; filtering would blend neighbouring ranks into each
    // other.
    bayer_->filterMode = FilterMode::Point;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // The 8 x 8 tile is the 4 x 4 one repeated in four quadrants, with the 2 x 2 table
            // breaking the ties between them. At x 5, y 0 that is 4 * 8 + 2 = 34, and the 64 cells
            // get 64 different ranks.
            int v;
            if (n == 2)
                v = b2[y * 2 + x];
            else if (n == 3)
                v = b3[y * 3 + x];
            else if (n == 4)
                v = b4[y * 4 + x];
            else
                v = 4 * b4[(y % 4) * 4 + (x % 4)] + b2[(y / 4) * 2 + (x / 4)];
            // Half a rank is added so the values centre on 0.5: a 2 x 2 tile holds 0.125, 0.375,
            // 0.625 and 0.875. The shader subtracts 0.5, so dithering leaves the average
            // brightness alone.
            const float f = (static_cast<float>(v) + 0.5f) / static_cast<float>(n * n);
            bayer_->SetPixel(x, y, {f, f, f, 1.0f});
        }
    bayer_->Apply();
    bayerBuiltFor_ = index;
    return bayer_;
}

void PixelDitherFilter::Prepare(Material& material, int width, int height) {
    // Size of one colour step in 256ths: 5 bits give 256 / 32 = 8, which the shader turns back
    // into 256 / 8 - 1 = 31 steps. At 1 bit there is still one step.
    auto bits = [](int b) { return 256.0f / std::pow(2.0f, static_cast<float>(std::clamp(b, 1, 8))); };
    material.SetVector("bitsPerChannel", {bits(rBitDepth), bits(gBitDepth), bits(bBitDepth), 0.0f});
    auto bayer = bayerTexture();
    material.SetTexture("orderedBayer", bayer);
    // Scales the dither's swing: 256 spreads it over one whole colour step, 64 over a quarter of
    // one.
    material.SetInt("levels", std::max(1, levels));
    const float scale = Mathf::Clamp(scalarSize, 0.01f, 1.0f);
    // The cell grid: 1920 x 1080 at 0.25 gives 480 x 270. The shader divides by these, so they
    // stay at 1 or more. The third value is the tile's width, with which it repeats the tile over
    // the cells.
    material.SetVector("screenSize", {std::max(1.0f, std::floor(static_cast<float>(width) * scale)),
                                      std::max(1.0f, std::floor(static_cast<float>(height) * scale)),
                                      static_cast<float>(bayer->width()), 0.0f});
    // Overwrites the field on each call, so `pass` has to be read after PrepareForPass.
    pass = doDithering ? 0 : 1;
}

void ColorPrecisionFilter::Prepare(Material& material, int, int) {
    // The shader floors to this many steps: with 2 it yields 0, 0.5 and 1, while 1 would leave
    // black for all but full brightness.
    material.SetInt("_Colors", std::max(2, colorPrecision));
    // Without a palette the flag goes out as 0, so colours are not looked up in a texture nobody
    // gave.
    material.SetInt("_usePalette", usePalette && palette ? 1 : 0);
    material.SetTexture("_Palette", palette);
}

// Bar positions pass unclamped: one lying further outside 0..1 than the bar's width is simply off
// the picture.
void VhsFilter::Prepare(Material& material, int, int) {
    material.SetTexture("_VHSTex", noise);
    material.SetFloat("_yScanline", yScanline);
    material.SetFloat("_xScanline", xScanline);
    material.SetColor("_Color", color);
}

void CrtFilter::Prepare(Material& material, int, int) {
    material.SetFloat("_Distortion", distortion);
    material.SetFloat("_Gamma", gamma);
    material.SetFloat("_YExtra", yExtra);
    material.SetFloat("_curvatureSet1", curvatureSet1);
    material.SetFloat("_curvatureSet2", curvatureSet2);
    material.SetFloat("_dotWeight", dotWeight);
    // One size serves both axes: 512 gives 512 line periods down the picture and 512 columns
    // across, tinted alternately by rgb1 and rgb2.
    const auto size = static_cast<float>(std::clamp(scanSize, 1, 8192));
    material.SetVector("_TextureSize", {size, size, 0.0f, 0.0f});
    // The shader declares the tints as separate floats, so they cannot be sent with SetColor.
    material.SetFloat("_rgb1R", rgb1.r), material.SetFloat("_rgb1G", rgb1.g), material.SetFloat("_rgb1B", rgb1.b);
    material.SetFloat("_rgb2R", rgb2.r), material.SetFloat("_rgb2G", rgb2.g), material.SetFloat("_rgb2B", rgb2.b);
}

void GrainFilter::Prepare(Material& material, int, int) {
    material.SetFloat("_Intensity", std::max(0.0f, intensity));
    // The shader divides pixel positions by the size, so it must stay above 0.
    material.SetFloat("_Size", std::max(0.01f, size));
}

void ColorLookupFilter::Prepare(Material& material, int, int) {
    material.SetTexture("_LutTex", lookup);
    material.SetFloat("_Amount", Mathf::Clamp01(amount));
}

void OldTvScreenFilter::Prepare(Material& material, int, int) {
    material.SetFloat("_Saturation", Mathf::Clamp01(screenSaturation));
    material.SetFloat("_Aberration", std::max(0.0f, chromaticAberrationMagnetude));
    material.SetFloat("_Noise", Mathf::Clamp01(noiseMagnetude));
    material.SetFloat("_Static", Mathf::Clamp01(staticMagnetude));
    // Left unclamped so the band can roll in and out: it fades over 0.06 of the height, so beyond
    // -0.06 or 1.06 it is gone.
    material.SetFloat("_StaticVertical", staticVertical);
}

void OldTvTubeFilter::Prepare(Material& material, int, int) {
    // A negative count becomes 0, which the shader takes as no lines at all.
    material.SetInt("_ScanLines", std::clamp(scanlineCount, 0, 4096));
    material.SetFloat("_RadialDistortion", radialDistortion);
}

void NtscCrtFilter::Prepare(Material& material, int, int) {
    material.SetInt("_VideoMode", VideoMode);
    // The shader divides by both sizes, for the cells and for the proportion of the black bars, so
    // neither may reach 0.
    material.SetVector("_DisplaySize", {float(std::clamp(DisplaySizeX, 1, 8192)),
                                        float(std::clamp(DisplaySizeY, 1, 8192)), 0.0f, 0.0f});
    material.SetInt("_Stretch", StretchToDisplay ? 1 : 0);
    material.SetFloat("_Curvature", std::max(0.0f, Curvature));
    material.SetInt("_RollingFlicker", EnableRollingFlicker ? 1 : 0);
    material.SetFloat("_RFNoise", Mathf::Clamp01(RFNoise));
    material.SetFloat("_LumaSharpen", std::max(0.0f, LumaSharpen));
}

} // namespace nh
