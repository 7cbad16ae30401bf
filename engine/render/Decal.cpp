/*
 * Registers decals with the current world's render system and lays new ones where a ray hit.
 */
#include "engine/render/Decal.h"

#include "engine/base/Quaternion.h"
#include "engine/data/Instantiate.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/RenderSystem.h"

namespace nh {

NH_REGISTER(Decal, "Decal")
    .Field("size", &Decal::size)
    .Field("color", &Decal::color)
    .Field("offsetDistance", &Decal::offsetDistance);

void Decal::OnEnable() {
    // OnEnable may run again after a disable; the flag keeps the decal from being registered
    // twice.
    if (!registered_) {
        registered_ = true;
        RenderSystem::Of(World::Current()).RegisterDecal(*this);
    }
}

GameObject* SpawnDecalRaycast(std::string_view templateName, Transform* surface, Vector3 point, Vector3 normal) {
    // A decal is drawn facing back along its forward axis: forward goes into the surface.
    const Vector3 into = normal.sqrMagnitude() > 0 ? -normal.normalized() : Vector3::forward();
    GameObject* decal = InstantiateTemplate(templateName, nullptr, point, Quaternion::LookRotation(into));
    // The hit point and normal are in world space, so the decal is placed before it gets a parent.
    if (decal && surface) decal->transform().SetParent(surface, true);
    return decal;
}

} // namespace nh
