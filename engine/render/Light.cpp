/*
 * Names the light's settings and enum values for the type registry, and hands a light to the
 * current world's RenderSystem when it is enabled.
 */
#include "engine/render/Light.h"

#include "engine/reflect/TypeRegistry.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"

namespace nh {

// Each name is tied to its enumerator explicitly, so the order of this list need not follow the
// enum's.
NH_REGISTER_ENUM(LightType, {"Spot", LightType::Spot}, {"Directional", LightType::Directional},
                 {"Point", LightType::Point});
NH_REGISTER_ENUM(LightShadows, {"None", LightShadows::None}, {"Hard", LightShadows::Hard},
                 {"Soft", LightShadows::Soft});

NH_REGISTER(Light, "Light")
    .Field("lightType", &Light::type) // "type" names the component in scene files
    .Field("color", &Light::color)
    .Field("intensity", &Light::intensity)
    .Field("range", &Light::range)
    .Field("spotAngle", &Light::spotAngle)
    .Field("shadows", &Light::shadows)
    .Field("shadowResolution", &Light::shadowResolution)
    .Field("cookie", &Light::cookie)
    .Field("cullingMask", &Light::cullingMask);

// Runs on enabling, not on construction, so a light that is never enabled is not registered from
// here.
void Light::OnEnable() { RenderSystem::Of(World::Current()).RegisterLight(*this); }

} // namespace nh
