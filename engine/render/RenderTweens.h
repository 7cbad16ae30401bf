#pragma once

#include <memory>
#include <string>

#include "engine/base/Color.h"
#include "engine/base/Vector2.h"
#include "engine/tween/Tween.h"

namespace nh {

class Camera;
class LensFlare;
class Light;
class Material;

// Tween shortcuts for rendering targets. Components are held weakly (a destroyed camera or light ends
// its tween); materials are shared resources, held weakly too, and set no tween target.
Tween TweenFieldOfView(Camera& camera, float end, float duration);
Tween TweenFogColor(Camera& camera, Color end, float duration);
Tween TweenFogEnd(Camera& camera, float end, float duration);
Tween TweenIntensity(Light& light, float end, float duration);
Tween TweenBrightness(LensFlare& flare, float end, float duration);
Tween TweenColor(Light& light, Color end, float duration);
Tween TweenColor(const std::shared_ptr<Material>& material, Color end, float duration);
Tween TweenFade(const std::shared_ptr<Material>& material, float alpha, float duration);
Tween TweenFloat(const std::shared_ptr<Material>& material, std::string property, float end, float duration);
Tween TweenOffset(const std::shared_ptr<Material>& material, Vector2 end, float duration);

} // namespace nh
