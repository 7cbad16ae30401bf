/*
 * Moves two scan positions on and hands them to the material with the noise texture and tint.
 * Prepare does both in that order, so the shader gets this frame's positions. The positions are
 * kept in the fields between frames.
 */
#include "core/effects/VHSPostProcessEffectModified.h"

#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/time/Time.h"

NH_REGISTER(VHSPostProcessEffectModified, "VHSPostProcessEffectModified")
    .Base<nh::CameraFilter>()
    .Field("shader", &VHSPostProcessEffectModified::shader)
    .Field("VHS", &VHSPostProcessEffectModified::VHS)
    .Field("yScanline", &VHSPostProcessEffectModified::yScanline)
    .Field("xScanline", &VHSPostProcessEffectModified::xScanline)
    .Field("rate", &VHSPostProcessEffectModified::rate)
    .Field("VhsColor", &VHSPostProcessEffectModified::VhsColor);

void VHSPostProcessEffectModified::RollScanlines(float deltaTime) {
    yScanline += 0.1f * deltaTime;
    xScanline -= 0.1f * deltaTime;
    // At 0.1 per second a full pass from 0 to 1 takes ten seconds.
    if (yScanline >= 1) yScanline = bars_.value();
    // The chance of a jump is drawn per call and not per second, so it also applies when
    // `deltaTime` is 0. The new place is a second draw, independent of the one that passed the
    // test.
    if (xScanline <= 0 || bars_.value() < 0.05f) xScanline = bars_.value();
}

void VHSPostProcessEffectModified::Prepare(nh::Material& material, int, int) {
    RollScanlines(nh::Time::deltaTime());
    material.SetTexture("_VHSTex", VHS);
    material.SetFloat("_yScanline", yScanline);
    material.SetFloat("_xScanline", xScanline);
    material.SetColor("_Color", VhsColor);
}
