/*
 * The static calls through which game code queries and configures physics. They mostly look up the
 * BulletWorld of the current world on each call, so they follow a change of world; the calls on a
 * collider pair use the first collider's world instead. The ray and line overloads all end in one
 * Raycast, which lets the world find the nearest hit. Settings live in the BulletWorld, and
 * changes must reach it through ApplySettings or be followed by a dirty mark.
 */
#include "engine/physics/Physics.h"

#include "engine/base/Log.h"
#include "engine/object/World.h"
#include "engine/physics/internal/BulletWorld.h"

namespace nh {

using detail::BulletWorld;

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, uint32_t layerMask,
                      QueryTriggerInteraction triggers) {
    BulletWorld& w = BulletWorld::Of(World::Current());
    // queriesHitTriggers is kept per world, so the filter is made by the same world that casts the
    // ray.
    return w.RayCastFirst(origin, direction, maxDistance, w.Filter(layerMask, triggers), hit);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, uint32_t layerMask,
                      QueryTriggerInteraction triggers) {
    RaycastHit ignored;
    // Passing a RaycastHit third selects the overload above, so this does not call itself.
    return Raycast(origin, direction, ignored, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, uint32_t layerMask,
                      QueryTriggerInteraction triggers) {
    return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, uint32_t layerMask,
                                            QueryTriggerInteraction triggers) {
    BulletWorld& w = BulletWorld::Of(World::Current());
    std::vector<RaycastHit> hits;
    w.RayCastAll(ray.origin, ray.direction, maxDistance, w.Filter(layerMask, triggers), hits);
    // Hits come back in the order RayCastAll left them, as nothing is sorted here; the list is
    // empty when nothing was met.
    return hits;
}

bool Physics::Linecast(Vector3 start, Vector3 end, RaycastHit& hit, uint32_t layerMask,
                       QueryTriggerInteraction triggers) {
    const Vector3 d = end - start;
    const float length = d.magnitude();
    // Also keeps the division below away from zero; `hit` is left untouched.
    if (length < 1e-6f) return false; // a line of no length meets nothing
    // The length serves as the maximum distance, so the ray stops at `end`: from (0, 0, 0) to (0,
    // 3, 4) it runs 5 units along (0, 0.6, 0.8).
    return Raycast(start, d / length, hit, length, layerMask, triggers);
}

bool Physics::Linecast(Vector3 start, Vector3 end, uint32_t layerMask, QueryTriggerInteraction triggers) {
    RaycastHit ignored;
    return Linecast(start, end, ignored, layerMask, triggers);
}

bool Physics::SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit, float maxDistance,
                         uint32_t layerMask, QueryTriggerInteraction triggers) {
    BulletWorld& w = BulletWorld::Of(World::Current());
    return w.SphereCast(origin, radius, direction, maxDistance, w.Filter(layerMask, triggers), hit);
}

std::vector<Collider*> Physics::OverlapSphere(Vector3 center, float radius, uint32_t layerMask,
                                              QueryTriggerInteraction triggers) {
    BulletWorld& w = BulletWorld::Of(World::Current());
    std::vector<Collider*> out;
    w.OverlapSphere(center, radius, w.Filter(layerMask, triggers), out);
    return out;
}

bool Physics::CheckSphere(Vector3 center, float radius, uint32_t layerMask, QueryTriggerInteraction triggers) {
    // Collects the full list of overlaps just to see whether it is empty, so it costs as much as
    // OverlapSphere.
    return !OverlapSphere(center, radius, layerMask, triggers).empty();
}

Vector3 Physics::gravity() { return BulletWorld::Of(World::Current()).settings.gravity; }

void Physics::SetGravity(Vector3 gravity) {
    if (!std::isfinite(gravity.x + gravity.y + gravity.z)) {
        Log::Warning("Physics: a gravity that is not a number was refused");
        return;
    }
    BulletWorld& w = BulletWorld::Of(World::Current());
    // Works on a copy of the current settings, so only gravity differs, and hands it to
    // ApplySettings so the world learns of the change.
    PhysicsSettings s = w.settings;
    s.gravity = gravity;
    w.ApplySettings(s);
}

bool Physics::queriesHitTriggers() { return BulletWorld::Of(World::Current()).queriesHitTriggers; }
void Physics::SetQueriesHitTriggers(bool hit) { BulletWorld::Of(World::Current()).queriesHitTriggers = hit; }

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    // Checked before the world is looked up, so a refused call changes nothing. The range matches
    // the 32 bits of a layer mask.
    if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) {
        Log::Warning("Physics: IgnoreLayerCollision with a layer outside 0..31 (", layer1, ", ", layer2,
                     ") was refused");
        return;
    }
    BulletWorld& w = BulletWorld::Of(World::Current());
    // The settings store whether layers collide, the opposite of `ignore`, hence the negation here
    // and in GetIgnoreLayerCollision.
    w.settings.SetLayersCollide(layer1, layer2, !ignore);
    // The line above edits the settings in place without ApplySettings, so the world has to be
    // told separately.
    w.MarkStructureDirty();
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
    return !BulletWorld::Of(World::Current()).settings.LayersCollide(layer1, layer2);
}

void Physics::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
    // The world comes from `a` alone, so both colliders are expected to belong to it.
    BulletWorld::Of(a.gameObject().world()).IgnorePair(a, b, ignore);
}

bool Physics::GetIgnoreCollision(const Collider& a, const Collider& b) {
    return BulletWorld::Of(a.gameObject().world()).PairIgnored(a, b);
}

void Physics::ApplySettings(const PhysicsSettings& settings) {
    BulletWorld::Of(World::Current()).ApplySettings(settings);
}

bool Physics::LoadSettings(const std::string& path, std::string* error) {
    PhysicsSettings s;
    std::string why;
    // Loads into a local, so a failed load leaves the live settings as they were. `error` may be
    // null and is written only on failure.
    if (!PhysicsSettings::LoadFile(path, s, why)) {
        Log::Error("Physics settings not loaded: ", why);
        if (error) *error = why;
        return false;
    }
    ApplySettings(s);
    return true;
}

void Physics::SyncTransforms() { BulletWorld::Of(World::Current()).SyncTransforms(); }

} // namespace nh
