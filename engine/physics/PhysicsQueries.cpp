/*
 * Answers ray casts, sphere casts, overlap tests and character capsule sweeps from the Bullet
 * world. The ray, sphere and overlap queries first refuse bad input, then call SyncIfStale so that
 * Bullet holds current poses, and then run a Bullet test with a callback. Filtering happens twice:
 * a cheap test on the broadphase proxy, then an exact one on the collider that was hit.
 * SweepCapsule does no sync of its own and works on the poses Bullet already holds. Lists of
 * results are sorted by distance or serial, so their order does not depend on how Bullet walks its
 * tree.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "engine/base/Log.h"
#include "engine/object/World.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/ContactListener.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/Backend2D.h"
#include "engine/physics/internal/BulletWorld.h"

namespace nh::detail {

// Settles UseGlobal once, when the query starts, so the callbacks only see a plain yes or no.
// Ignore gives false whatever the global flag says.
BulletWorld::QueryFilter BulletWorld::Filter(uint32_t mask, QueryTriggerInteraction q) const {
    QueryFilter f;
    f.mask = mask;
    f.hitTriggers =
        q == QueryTriggerInteraction::Collide || (q == QueryTriggerInteraction::UseGlobal && queriesHitTriggers);
    return f;
}

namespace {

// The deciding check, made on the collider itself, because a body's proxy carries no single layer
// for its children. With the default mask, a collider on layer 2 gives bit 4, which the mask
// lacks, so it is refused.
bool Passes(const BulletWorld::QueryFilter& f, const Collider& c) {
    if (!(LayerMask::Bit(c.gameObject().layer()) & f.mask)) return false;
    if (c.isTrigger() && !f.hitTriggers) return false;
    return true;
}

bool ProxyPasses(const BulletWorld::QueryFilter& f, const btBroadphaseProxy* proxy) {
    // Bullet's mask field does not hold a collision mask here: it marks the proxy as body, solid
    // or trigger, while the group field holds the layer bit. Both are written when the object is
    // added to its world.
    const int kind = proxy->m_collisionFilterMask;
    if (kind == ProxyBody) return true; // children are checked one by one
    if (!(uint32_t(proxy->m_collisionFilterGroup) & f.mask)) return false;
    return !(kind & ProxyTrigger) || f.hitTriggers;
}

// Finds the texture coordinate at a hit by weighting the triangle's three corner values with
// barycentric coordinates. The result is zero when there is no valid triangle or the mesh lacks
// one coordinate for each vertex.
Vector2 MeshUv(const MeshCollider& mesh, int triangle, Vector3 worldPoint) {
    const auto& tris = mesh.triangles();
    const auto& uvs = mesh.uvs();
    // The last index of the triangle must exist: with 6 indices, triangle 1 needs index 5 and
    // passes, while triangle 2 needs index 8 and is refused.
    if (triangle < 0 || size_t(triangle) * 3 + 2 >= tris.size() + 0 || uvs.size() != mesh.vertices().size())
        return Vector2::zero();
    const int i0 = tris[size_t(triangle) * 3], i1 = tris[size_t(triangle) * 3 + 1], i2 = tris[size_t(triangle) * 3 + 2];
    const Transform& t = mesh.transform();
    // The vertices are in the mesh's own space, so the world point is taken there too, which also
    // undoes the scale.
    const Vector3 p = t.InverseTransformPoint(worldPoint);
    const Vector3 a = mesh.vertices()[size_t(i0)], b = mesh.vertices()[size_t(i1)], c = mesh.vertices()[size_t(i2)];
    const Vector3 v0 = b - a, v1 = c - a, v2 = p - a;
    const float d00 = Vector3::Dot(v0, v0), d01 = Vector3::Dot(v0, v1), d11 = Vector3::Dot(v1, v1);
    const float d20 = Vector3::Dot(v2, v0), d21 = Vector3::Dot(v2, v1);
    const float denom = d00 * d11 - d01 * d01;
    // The denominator is the square of twice the triangle's area. A triangle squashed to a line
    // would divide by almost zero, so the first corner's value stands in.
    if (std::fabs(denom) < 1e-12f) return uvs[size_t(i0)];
    // With corners (0,0,0), (1,0,0), (0,1,0) and the point (0.25,0.5,0), d20 is 0.25, d21 is 0.5
    // and denom is 1. That gives v = 0.25, w = 0.5 and u = 0.25.
    const float v = (d11 * d20 - d01 * d21) / denom;
    const float w = (d00 * d21 - d01 * d20) / denom;
    const float u = 1 - v - w;
    return uvs[size_t(i0)] * u + uvs[size_t(i1)] * v + uvs[size_t(i2)] * w;
}

// Gathers ray hits in one of two ways. The nearest-hit mode shortens the ray at each accepted hit,
// so Bullet can skip what lies behind; the all-hits mode never shortens it, so that farther
// colliders are still tested.
struct RayCallback : btCollisionWorld::RayResultCallback {
    const BulletWorld* world;
    BulletWorld::QueryFilter filter;
    Vector3 from, dir;
    float length = 0;
    bool all = false;
    std::vector<RaycastHit> hits;
    RaycastHit best;
    bool hasBest = false;

    bool needsCollision(btBroadphaseProxy* proxy) const override { return ProxyPasses(filter, proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        // For a mesh this is the triangle, for a compound the child's place in it. Simple shapes
        // give no shape info, hence -1.
        const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = world->ColliderOf(r.m_collisionObject, index);
        // Returning the current fraction leaves the ray as long as it was, so a refused collider
        // does not hide one behind it.
        if (!c || !Passes(filter, *c)) return m_closestHitFraction;
        // The exact inside test only where the origin is within the object's box.
        const btBroadphaseProxy* proxy = r.m_collisionObject->getBroadphaseHandle();
        // An object without a proxy counts as near, so the exact test still runs for it.
        const bool nearOrigin = !proxy || (from.x >= proxy->m_aabbMin.x() && from.x <= proxy->m_aabbMax.x() &&
                                           from.y >= proxy->m_aabbMin.y() && from.y <= proxy->m_aabbMax.y() &&
                                           from.z >= proxy->m_aabbMin.z() && from.z <= proxy->m_aabbMax.z());
        // A ray that starts inside a collider does not report that collider.
        if (nearOrigin && c->Contains(from)) return m_closestHitFraction;
        RaycastHit hit;
        hit.collider = c;
        // The fraction runs from 0 to 1 along the cast: 0.25 of a 40 unit ray is a distance of 10.
        hit.distance = r.m_hitFraction * length;
        hit.point = from + dir * hit.distance;
        btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                    : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        hit.normal = FromBt(n).normalized();
        if (c->shape() == ColliderShape::Mesh) {
            hit.triangleIndex = index;
            hit.textureCoord = MeshUv(static_cast<MeshCollider&>(*c), index, hit.point);
        }
        if (all) {
            // A ray can cross several triangles of one mesh. Each collider keeps a single entry,
            // the nearest.
            auto same = std::find_if(hits.begin(), hits.end(), [&](const RaycastHit& h) { return h.collider == c; });
            if (same == hits.end())
                hits.push_back(hit);
            else if (hit.distance < same->distance)
                *same = hit;
            m_collisionObject = r.m_collisionObject;
            return m_closestHitFraction;
        }
        // The comparison allows equality, so of two hits at the same fraction the one reported
        // later is kept.
        if (r.m_hitFraction <= m_closestHitFraction) {
            best = hit;
            hasBest = true;
            m_closestHitFraction = r.m_hitFraction;
            m_collisionObject = r.m_collisionObject;
        }
        return r.m_hitFraction;
    }
};

// The filters are the callback's own members (not type-erased), so a sweep allocates nothing.
template <class Accept, class AcceptHit>
struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    // The predicates are copied in, but the lambdas passed to it capture locals by reference, so
    // the callback must not outlive the function that makes it.
    SweepCallback(const BulletWorld* w, Accept a, AcceptHit h) : world(w), accept(a), acceptHit(h) {}
    const BulletWorld* world;
    Accept accept;
    AcceptHit acceptHit;
    Collider* collider = nullptr;
    Vector3 normal, point;

    bool needsCollision(btBroadphaseProxy* proxy) const override { return accept(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = world->ColliderOf(r.m_hitCollisionObject, index);
        if (!c) return m_closestHitFraction;
        btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                    : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        const Vector3 nn = FromBt(n).normalized();
        // The hit filter is asked before the fraction is stored. A refused surface therefore never
        // shortens the sweep, and one behind it can still be found.
        if (!acceptHit(*c, nn, r.m_hitFraction)) return m_closestHitFraction;
        if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        collider = c;
        normal = nn;
        point = FromBt(r.m_hitPointLocal);
        return r.m_hitFraction;
    }
};

// Collects the collider behind every contact point, so one collider can appear several times;
// OverlapSphere removes the repeats.
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    const BulletWorld* world;
    const btCollisionObject* self;
    BulletWorld::QueryFilter filter;
    std::vector<Collider*> found;
    bool needsCollision(btBroadphaseProxy* proxy) const override { return ProxyPasses(filter, proxy); }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // Bullet also reports points that are merely close. A positive distance is a gap, while
        // zero or less means touching or overlapping.
        if (cp.getDistance() > 0.0f) return 0;
        // Bullet may put the probe on either side of the pair, so the object and its child index
        // are both taken from the other side.
        const bool selfIs0 = w0->getCollisionObject() == self;
        Collider* c =
            world->ColliderOf(selfIs0 ? w1->getCollisionObject() : w0->getCollisionObject(), selfIs0 ? index1 : index0);
        if (c && Passes(filter, *c)) found.push_back(c);
        return 0;
    }
};

// Longer casts, including infinite ones, are cut to this length, which keeps the end point a
// finite number.
constexpr float MaxQueryDistance = 1e6f;

} // namespace

namespace {
// Shared checks of the ray queries: refuses non-numbers and zero-length directions with a warning,
// and gives the unit direction and the length to cast.
bool PrepareRay(Vector3 from, Vector3 dir, float maxDistance, Vector3& unitDir, float& length) {
    // An infinite distance is allowed and clamped below. NaN has to be caught here, because the
    // later comparison with zero is false for it.
    if (!Finite(from) || !Finite(dir) || std::isnan(maxDistance)) {
        Log::Warning("Physics: a ray cast with a position or direction that is not a number was refused");
        return false;
    }
    // The limit is on the squared length, so it refuses directions shorter than 1e-6, which cannot
    // be normalized reliably.
    if (dir.sqrMagnitude() < 1e-12f) {
        Log::Warning("Physics: a ray cast with a zero-length direction was refused");
        return false;
    }
    // A distance of zero or less is not an error: the query finds nothing and logs nothing.
    if (maxDistance <= 0) return false;
    unitDir = dir.normalized();
    length = std::min(maxDistance, MaxQueryDistance);
    return true;
}
} // namespace

// With `all` set, `every` must not be null and receives the sorted hits. Otherwise `first` may be
// null, and it is left untouched on a miss.
bool BulletWorld::CastRay(Vector3 from, Vector3 dir, float maxDistance, QueryFilter f, bool all, RaycastHit* first,
                          std::vector<RaycastHit>* every) {
    Vector3 d;
    float length = 0;
    if (!PrepareRay(from, dir, maxDistance, d, length)) return false;
    SyncIfStale();
    RayCallback cb;
    cb.world = this;
    cb.filter = f;
    cb.from = from;
    cb.dir = d;
    cb.length = length;
    cb.all = all;
    // Mesh triangles seen from behind are passed over.
    cb.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    dynamics_->rayTest(ToBt(from), ToBt(from + d * length), cb);
    if (!all) {
        if (cb.hasBest && first) *first = cb.best;
        return cb.hasBest;
    }
    *every = std::move(cb.hits);
    // Hits at equal distance are ordered by the collider's serial, so the same scene gives the
    // same order.
    std::stable_sort(every->begin(), every->end(), [](const RaycastHit& a, const RaycastHit& b) {
        return a.distance != b.distance ? a.distance < b.distance : a.collider->serial() < b.collider->serial();
    });
    return !every->empty();
}

bool BulletWorld::RayCastAll(Vector3 from, Vector3 dir, float maxDistance, QueryFilter f,
                             std::vector<RaycastHit>& out) {
    // Cleared here because a refused ray returns before CastRay touches the list, and old hits
    // would remain.
    out.clear();
    return CastRay(from, dir, maxDistance, f, true, nullptr, &out);
}

bool BulletWorld::RayCastFirst(Vector3 from, Vector3 dir, float maxDistance, QueryFilter f, RaycastHit& hit) {
    return CastRay(from, dir, maxDistance, f, false, &hit, nullptr);
}

// Moves a sphere from its centre `from`. The distance reported is the centre's travel, not the gap
// to the surface: radius 1 towards a wall 10 units away gives about 9.
bool BulletWorld::SphereCast(Vector3 from, float radius, Vector3 dir, float maxDistance, QueryFilter f,
                             RaycastHit& hit) {
    if (!Finite(from) || !Finite(dir) || std::isnan(maxDistance) || !std::isfinite(radius)) {
        Log::Warning("Physics: a sphere cast with a value that is not a number was refused");
        return false;
    }
    if (dir.sqrMagnitude() < 1e-12f || radius <= 0) {
        Log::Warning("Physics: a sphere cast with a zero-length direction or a radius of zero or less was refused");
        return false;
    }
    if (maxDistance <= 0) return false;
    SyncIfStale();
    const Vector3 d = dir.normalized();
    const float length = std::min(maxDistance, MaxQueryDistance);
    btSphereShape sphere(radius);
    SweepCallback cb(
        this, [&](const btBroadphaseProxy* proxy) { return ProxyPasses(f, proxy); },
        [&](Collider& c, Vector3, float) {
            // Lengths are compared squared: with radius 2 and a closest point 1.5 away, 2.25 is
            // not above 4, so the collider is refused.
            if (!Passes(f, c)) return false;
            // Colliders the sphere already overlaps at the start are not reported.
            return (c.ClosestPoint(from) - from).sqrMagnitude() > radius * radius;
        });
    const btTransform start(btQuaternion::getIdentity(), ToBt(from));
    const btTransform end(btQuaternion::getIdentity(), ToBt(from + d * length));
    dynamics_->convexSweepTest(&sphere, start, end, cb, 0);
    if (!cb.collider) return false;
    // Reset first, so a hit object reused by the caller keeps no triangle index or texture
    // coordinate from an earlier ray.
    hit = RaycastHit{};
    hit.collider = cb.collider;
    hit.distance = cb.m_closestHitFraction * length;
    hit.point = cb.point;
    hit.normal = cb.normal;
    return true;
}

void BulletWorld::OverlapSphere(Vector3 center, float radius, QueryFilter f, std::vector<Collider*>& out) {
    out.clear();
    if (!Finite(center) || !std::isfinite(radius) || radius < 0) {
        Log::Warning("Physics: an overlap test with a value that is not a number or a negative radius was refused");
        return;
    }
    SyncIfStale();
    // A radius of zero is accepted and works as a point test with a tiny sphere.
    btSphereShape sphere(std::max(radius, 1e-4f));
    // The probe is never added to the world; Bullet only tests it against the objects there.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    OverlapCallback cb;
    cb.world = this;
    cb.self = &probe;
    cb.filter = f;
    dynamics_->contactTest(&probe, cb);
    out = std::move(cb.found);
    // Sorting by serial puts repeats of a collider side by side, which std::unique needs, and
    // fixes the order of the result.
    std::sort(out.begin(), out.end(), [](const Collider* a, const Collider* b) { return a->serial() < b->serial(); });
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

// Sweeps the character's capsule from a position that may differ from its transform's. `dir` must
// have unit length for the returned distance to be in world units. On a miss `hit` is untouched.
bool BulletWorld::SweepCapsule(const CharacterController& cc, Vector3 position, Vector3 dir, float distance,
                               CapsuleSweepHit& hit) {
    if (distance <= 0) return false;
    const Transform& t = cc.transform();
    const Vector3 s = AbsScale(t);
    const float r = cc.radius() * std::max(s.x, s.z);
    const float h = cc.height() * s.y;
    // Bullet's capsule height leaves out the round ends: radius 0.5 and height 2 give a middle
    // part of 1. A height below twice the radius is clamped to 0, which leaves a sphere.
    btCapsuleShape capsule(r, std::max(0.0f, h - 2 * r));
    const Vector3 center = position + t.rotation() * Vector3::Scale(cc.center(), t.lossyScale());
    const uint64_t group = cc.instanceId();
    const int layer = cc.gameObject().layer();
    SweepCallback cb(
        this,
        [&](const btBroadphaseProxy* proxy) {
            const ObjectTag* tag = TagOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
            if (!tag || tag->trigger) return false;
            // The character and the colliders that move with it share a group, so they never block
            // its own sweep.
            if (tag->group == group) return false;
            return settings.LayersCollide(layer, tag->layer);
        },
        [&](Collider& c, Vector3 normal, float) {
            if (c.isTrigger() || &c == &cc || PairIgnored(c, cc)) return false;
            // Only surfaces that face the motion stop it. Walking along (1,0,0) on a floor with
            // normal (0,1,0) gives 0 and is ignored; falling along (0,-1,0) gives -1 and hits.
            return Vector3::Dot(normal, dir) < -1e-4f;
        });
    const btTransform start(btQuaternion::getIdentity(), ToBt(center));
    const btTransform end(btQuaternion::getIdentity(), ToBt(center + dir * distance));
    // The library's sweep walks the broadphase along a ray widened by the shape; a character's sweeps
    // are short, so the box around the whole sweep finds the same objects with less walking.
    btVector3 lo, hi, endLo, endHi;
    // The boxes at the start and the end are joined into one that covers the whole straight path.
    capsule.getAabb(start, lo, hi);
    capsule.getAabb(end, endLo, endHi);
    lo.setMin(endLo);
    hi.setMax(endHi);
    struct Candidates : btBroadphaseAabbCallback {
        const btConvexShape* shape;
        const btTransform *from, *to;
        btCollisionWorld::ConvexResultCallback* result;
        bool process(const btBroadphaseProxy* proxy) override {
            // With a hit at fraction 0 nothing can be nearer, so the remaining objects are passed
            // over.
            if (result->m_closestHitFraction == btScalar(0)) return false;
            auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
            // The proxy filter has to be called by hand, since this path goes around
            // convexSweepTest, which would do it.
            if (result->needsCollision(object->getBroadphaseHandle()))
                btCollisionWorld::objectQuerySingle(shape, *from, *to, object, object->getCollisionShape(),
                                                    object->getWorldTransform(), *result, 0);
            return true;
        }
    } candidates;
    candidates.shape = &capsule;
    candidates.from = &start;
    candidates.to = &end;
    candidates.result = &cb;
    broadphase_->aabbTest(lo, hi, candidates);
    if (!cb.collider) return false;
    hit.distance = cb.m_closestHitFraction * distance;
    hit.point = cb.point;
    hit.normal = cb.normal;
    hit.collider = cb.collider;
    return true;
}

} // namespace nh::detail
