#pragma once

#include <memory>
#include <string>

#include "engine/base/Color.h"
#include "engine/base/Random.h"
#include "engine/render/CameraFilter.h"

namespace nh {
class Texture;
} // namespace nh

// The tape look: the noise picture `VHS` over the view, tinted by `VhsColor`, with two scan bars that
// roll every drawn frame (the horizontal one down, the vertical one across) and jump to a random place
// when they run off, the vertical one also at random, one frame in twenty on average.
class VHSPostProcessEffectModified : public nh::CameraFilter {
public:
    std::string shader = "Filters/VHS";
    std::shared_ptr<nh::Texture> VHS;
    float yScanline = 0;
    float xScanline = 0;
    float rate = 0.1f;
    nh::Color VhsColor = nh::Color::white();

    const char* shaderName() const override { return shader.c_str(); }
    bool passesThrough() const override { return shader.empty(); }

    // Moves the bars on by one frame of `deltaTime` seconds.
    void RollScanlines(float deltaTime);

protected:
    void Prepare(nh::Material& material, int width, int height) override;

private:
    // Its own generator: drawing the look must not shift the run's seeded random sequence.
    nh::RandomGenerator bars_{nh::Random::seed()};
};
