#pragma once

#include <memory>
#include <string>

#include "engine/base/Color.h"
#include "engine/object/Component.h"

namespace nh {

class Material;
class Texture;
class Texture2D;

// A full-screen pass over its camera's picture. Filters on one camera run in component order, each
// reading the previous one's result; the back end gives every pass "_MainTex" (the picture so far),
// "_Time" (seconds) and "_ScreenSize" (pixels). Subclasses write their fields into the material in
// Prepare, once per drawn frame.
class CameraFilter : public Component {
public:
    int pass = 0;

    virtual const char* shaderName() const = 0;
    // Made from the shader on first use.
    Material& filterMaterial();
    // Called by the renderer before the pass; `width` and `height` are the picture's pixels.
    void PrepareForPass(int width, int height);
    // True when this frame's picture should go on unchanged (checked after PrepareForPass): the
    // renderer then draws no pass for the filter.
    virtual bool passesThrough() const { return false; }

protected:
    virtual void Prepare(Material& material, int width, int height) {}

private:
    std::shared_ptr<Material> material_;
};

// Brightness through a lookup table: out = in ^ (1 / gamma), rebuilt whenever gamma changes.
class GammaFilter : public CameraFilter {
public:
    float gamma = 1.0f;
    const char* shaderName() const override { return "Filters/Gamma"; }
    const std::shared_ptr<Texture2D>& lookup() const { return lookup_; }

protected:
    void Prepare(Material& material, int width, int height) override;

private:
    std::shared_ptr<Texture2D> lookup_;
    float builtFor_ = -1.0f;
};

// A picture blended over the view where its alpha rises above 1 - amount, its normal map bending the
// view beneath it.
class NormalOverlayFilter : public CameraFilter {
public:
    std::shared_ptr<Texture> image;
    std::shared_ptr<Texture> normals;
    float amount = 0.0f; // 0..1, clamped when drawn
    float edgeSharpness = 1.0f;
    float distortion = 0.2f;
    const char* shaderName() const override { return "Filters/NormalOverlay"; }

protected:
    void Prepare(Material& material, int width, int height) override;
};

class BlurFilter : public CameraFilter {
public:
    float radius = 1.0f; // pixels
    const char* shaderName() const override { return "Filters/Blur"; }

protected:
    void Prepare(Material& material, int width, int height) override;
};

// Blends each frame with the previous result: 0 none, towards 1 long trails.
class MotionBlurFilter : public CameraFilter {
public:
    float amount = 0.5f;
    const char* shaderName() const override { return "Filters/MotionBlur"; }

protected:
    void Prepare(Material& material, int width, int height) override;
};

// A low-resolution picture with an ordered dither and fewer bits per channel.
class PixelDitherFilter : public CameraFilter {
public:
    int rBitDepth = 8, gBitDepth = 8, bBitDepth = 8;
    int bayerIndex = 3; // 0: 2 x 2, 1: 3 x 3, 2: 4 x 4, else 8 x 8
    int levels = 256;
    bool doDithering = true;
    float scalarSize = 0.25f; // the low-resolution picture's share of the camera's size
    const char* shaderName() const override { return "Filters/PixelDither"; }
    // The dither tile of the current index, values 0..1 in its red channel.
    std::shared_ptr<Texture2D> bayerTexture() const;

protected:
    void Prepare(Material& material, int width, int height) override;

private:
    mutable std::shared_ptr<Texture2D> bayer_;
    mutable int bayerBuiltFor_ = -1;
};

class ColorPrecisionFilter : public CameraFilter {
public:
    int colorPrecision = 64;
    bool usePalette = false;
    std::shared_ptr<Texture> palette;
    const char* shaderName() const override { return "Filters/ColorPrecision"; }

protected:
    void Prepare(Material& material, int width, int height) override;
};

// Tape look: a noise texture and rolling scan bars at yScanline / xScanline (0..1).
class VhsFilter : public CameraFilter {
public:
    std::shared_ptr<Texture> noise;
    float yScanline = 0.0f;
    float xScanline = 0.0f;
    Color color = Color::white();
    const char* shaderName() const override { return "Filters/VHS"; }

protected:
    void Prepare(Material& material, int width, int height) override;
};

class CrtFilter : public CameraFilter {
public:
    float distortion = 0.1f;
    float gamma = 1.0f;
    float yExtra = 0.5f;
    float curvatureSet1 = 0.5f;
    float curvatureSet2 = 1.0f;
    float dotWeight = 1.0f;
    int scanSize = 512;
    Color rgb1 = Color::white();
    Color rgb2 = Color::white();
    const char* shaderName() const override { return "Filters/CRT"; }

protected:
    void Prepare(Material& material, int width, int height) override;
};

class GrainFilter : public CameraFilter {
public:
    float intensity = 0.1f;
    float size = 1.0f;
    const char* shaderName() const override { return "Filters/Grain"; }

protected:
    void Prepare(Material& material, int width, int height) override;
};

// Maps colours through a lookup strip: a 256 x 1 texture, or n*n x n for an n-cube.
class ColorLookupFilter : public CameraFilter {
public:
    std::shared_ptr<Texture> lookup;
    float amount = 1.0f;
    const char* shaderName() const override { return "Filters/ColorLookup"; }

protected:
    void Prepare(Material& material, int width, int height) override;
};

// An old television's screen: faded colour, colour channels split towards the edges, snow, and a band
// of static rolling over the picture at `staticVertical` (0 bottom .. 1 top).
class OldTvScreenFilter : public CameraFilter {
public:
    float screenSaturation = 1.0f;             // 0 grey .. 1 full colour
    float chromaticAberrationMagnetude = 0.0f; // pixels the red and blue channels part at the edges
    float noiseMagnetude = 0.0f;               // 0 .. 1 snow over the picture
    float staticMagnetude = 0.0f;              // 0 .. 1 strength of the static band
    float staticVertical = 0.5f;
    const char* shaderName() const override { return "Filters/OldTvScreen"; }

protected:
    void Prepare(Material& material, int width, int height) override;
};

// An old television's glass: `scanlineCount` dark lines over the height (0: none) and a barrel
// distortion of `radialDistortion` (0: flat).
class OldTvTubeFilter : public CameraFilter {
public:
    int scanlineCount = 0;
    float radialDistortion = 0.0f;
    const char* shaderName() const override { return "Filters/OldTvTube"; }

protected:
    void Prepare(Material& material, int width, int height) override;
};

// A picture sent to a cathode-ray set as a broadcast signal: drawn at the display's resolution of
// DisplaySizeX by DisplaySizeY pixels, its colour smeared along the lines by the composite signal
// (VideoMode 0; other modes carry clean colour), on a glass of `Curvature`, with a flicker bar rolling
// up the screen when EnableRollingFlicker is set and `RFNoise` of aerial snow. Without
// StretchToDisplay the picture keeps the display's 2:1 proportion inside black bars.
class NtscCrtFilter : public CameraFilter {
public:
    static constexpr int CompositeVideo = 0;
    int VideoMode = CompositeVideo;
    int DisplaySizeX = 960;
    int DisplaySizeY = 480;
    bool StretchToDisplay = true;
    float Curvature = 0.0f;
    bool EnableRollingFlicker = false;
    float RFNoise = 0.0f;
    float LumaSharpen = 0.0f; // 0: as it is; higher sharpens the brightness against its neighbours
    const char* shaderName() const override { return "Filters/NtscCrt"; }

protected:
    void Prepare(Material& material, int width, int height) override;
};

} // namespace nh
