/*
 * Lays decals where delayed rays land. Spawn only schedules the shots; Shoot, run by the scheduler
 * or called directly, builds the ray, casts it and places the decal.
 */
#include "characters/gore/SpawnDecalRaycast.h"

#include "engine/base/Random.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Decal.h"
#include "engine/time/Scheduler.h"

NH_REGISTER(SpawnDecalRaycast, "SpawnDecalRaycast")
    .Field("debug", &SpawnDecalRaycast::debug)
    .Field("decalTemplate", &SpawnDecalRaycast::decalTemplate)
    .Field("dirIsRandom", &SpawnDecalRaycast::dirIsRandom)
    .Field("dirOffset", &SpawnDecalRaycast::dirOffset)
    .Field("dist", &SpawnDecalRaycast::dist)
    .Field("canHitLayers", &SpawnDecalRaycast::canHitLayers)
    .Field("numberOfDecals", &SpawnDecalRaycast::numberOfDecals);

NH_REGISTER(SpawnDecalRaycastComponent, "SpawnDecalRaycastComponent")
    .Field("spawner", &SpawnDecalRaycastComponent::spawner)
    .Op("Spawn", &SpawnDecalRaycastComponent::Spawn);

void SpawnDecalRaycast::Spawn(nh::Vector3 origin, nh::Vector3 direction) {
    // The record is a value: each shot keeps its own copy of the settings it was fired with.
    SpawnDecalRaycast settings = *this;
    // Origin and direction are captured now, so a spawner that moves on does not shift its pending
    // shots. Shoot writes lastRay into the captured copy, which is why the lambda is mutable and
    // why this record's own lastRay stays as it was. A count of zero or less schedules nothing.
    for (int i = 0; i < numberOfDecals; ++i)
        nh::Scheduler::CallDelayed(0.25f,
                                   [settings, origin, direction]() mutable { settings.Shoot(origin, direction); });
}

bool SpawnDecalRaycast::Shoot(nh::Vector3 origin, nh::Vector3 direction) {
    if (decalTemplate.empty()) return false;
    const nh::Vector3 offset = dirIsRandom ? nh::Vector3{nh::Random::Range(-1.0f, 1.0f), nh::Random::Range(-1.0f, 1.0f),
                                                         nh::Random::Range(-1.0f, 1.0f)}
                                           : dirOffset;
    // The offset is added to the direction, not applied as a rotation: (0, 0, 1) plus (0.5, 0,
    // -0.5) gives (0.5, 0, 0.5), which is 45 degrees to the side.
    lastRay = nh::Ray(origin, direction + offset);
    nh::RaycastHit hit;
    if (!nh::Physics::Raycast(lastRay, hit, dist, canHitLayers)) return false;
    // This is the free function in nh, not the struct of the same name.
    nh::GameObject* decal = nh::SpawnDecalRaycast(decalTemplate, &hit.collider->transform(), hit.point, hit.normal);
    if (decal) decal->transform().Rotate({0, 0, nh::Random::Range(0.0f, 360.0f)});
    return decal != nullptr;
}
