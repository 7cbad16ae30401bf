/*
 * Pushes a flare's colour and brightness into its renderer's material, at start and afterwards
 * only when either differs from what was last applied.
 */
#include "engine/render/LensFlare.h"

#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

namespace nh {

NH_REGISTER(LensFlare, "LensFlare").Field("color", &LensFlare::color).Field("brightness", &LensFlare::brightness);

void LensFlare::LateUpdate() {
    if (brightness != appliedBrightness_ || !(color == appliedColor_)) Apply();
}

void LensFlare::Apply() {
    // Recorded before the renderer lookup, so without a renderer the work is not retried until a
    // value changes.
    appliedBrightness_ = brightness;
    appliedColor_ = color;
    Renderer* renderer = GetComponent<Renderer>();
    if (!renderer) return;
    // Negative brightness counts as 0, which gives black.
    const float b = brightness < 0 ? 0.0f : brightness;
    renderer->material().SetColor(Color{color.r * b, color.g * b, color.b * b, color.a});
}

} // namespace nh
