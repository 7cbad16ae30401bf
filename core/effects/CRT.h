#pragma once

#include <string>

#include "engine/base/Color.h"
#include "engine/render/CameraFilter.h"

enum class CRTScanLinesSizes { S32 = 32, S64 = 64, S128 = 128, S256 = 256, S512 = 512, S1024 = 1024 };

// The picture on a curved CRT with scan lines and a shadow mask of two tints. Without a shader the
// picture goes through unchanged.
class CRT : public nh::CameraFilter {
public:
    std::string curShader = "Filters/CRT";
    float Distortion = 0.1f;
    float Gamma = 1;
    float YExtra = 0.5f;
    float CurvatureSet1 = 0.5f;
    float CurvatureSet2 = 1;
    float DotWeight = 1;
    CRTScanLinesSizes scanSize = CRTScanLinesSizes::S512;
    nh::Color rgb1 = nh::Color::white();
    nh::Color rgb2 = nh::Color::white();
    // Sharpens the picture's brightness against its neighbours: 1 leaves it as it is.
    float LumaSharpen = RestingLumaSharpen;
    static constexpr float RestingLumaSharpen = 1.05f;
    static constexpr float ReadingLumaSharpen = 2.5f; // while a document is read, so its lines stay crisp

    const char* shaderName() const override { return curShader.c_str(); }
    bool passesThrough() const override { return curShader.empty(); }

protected:
    void Prepare(nh::Material& material, int width, int height) override;
};
