/*
 * Copies the filter's settings into shader parameters each time Prepare runs, so a changed field
 * shows from the next Prepare on.
 */
#include "core/effects/cPrecision.h"

#include <algorithm>

#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"

NH_REGISTER(cPrecision, "cPrecision")
    .Base<nh::CameraFilter>()
    .Field("colorPrecision", &cPrecision::colorPrecision)
    .Field("usePalette", &cPrecision::usePalette)
    .Field("palette", &cPrecision::palette);

void cPrecision::Prepare(nh::Material& material, int, int) {
    material.SetInt("_usePalette", usePalette ? 1 : 0);
    // Below one step every colour would divide by zero in the shader.
    material.SetInt("_Colors", std::max(1, colorPrecision));
    // Passed on whatever `usePalette` says, so it can be null here.
    material.SetTexture("_Palette", palette);
}
