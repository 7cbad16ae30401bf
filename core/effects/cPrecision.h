#pragma once

#include <memory>

#include "engine/render/CameraFilter.h"

namespace nh {
class Texture;
} // namespace nh

// Fewer colours: each channel cut to `colorPrecision` steps, optionally mapped through a palette strip.
class cPrecision : public nh::CameraFilter {
public:
    int colorPrecision = 64;
    bool usePalette = false;
    std::shared_ptr<nh::Texture> palette;

    const char* shaderName() const override { return "Filters/ColorPrecision"; }

protected:
    void Prepare(nh::Material& material, int width, int height) override;
};
