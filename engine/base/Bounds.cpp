/*
 * Answers point, box and ray queries against an axis-aligned box. The corners are derived from
 * centre and extents on each call, and comparisons include equality, so boxes that merely touch
 * intersect.
 */
#include "engine/base/Bounds.h"

#include <cmath>
#include <utility>

namespace nh {

bool Bounds::Contains(Vector3 point) const {
    Vector3 lo = min(), hi = max();
    return point.x >= lo.x && point.x <= hi.x && point.y >= lo.y && point.y <= hi.y && point.z >= lo.z &&
           point.z <= hi.z;
}

bool Bounds::Intersects(const Bounds& other) const {
    Vector3 lo = min(), hi = max(), otherLo = other.min(), otherHi = other.max();
    return lo.x <= otherHi.x && hi.x >= otherLo.x && lo.y <= otherHi.y && hi.y >= otherLo.y && lo.z <= otherHi.z &&
           hi.z >= otherLo.z;
}

Vector3 Bounds::ClosestPoint(Vector3 point) const {
    Vector3 lo = min(), hi = max();
    return {Mathf::Clamp(point.x, lo.x, hi.x), Mathf::Clamp(point.y, lo.y, hi.y), Mathf::Clamp(point.z, lo.z, hi.z)};
}

float Bounds::SqrDistance(Vector3 point) const { return (ClosestPoint(point) - point).sqrMagnitude(); }

// Narrows the stretch of ray inside the box one axis at a time. From x = -3 along +1, a box
// spanning -1..1 gives 2..4. On a miss, distance is left unwritten.
bool Bounds::IntersectRay(const Ray& ray, float& distance) const {
    Vector3 lo = min(), hi = max();
    // Starting at 0 rejects boxes wholly behind the origin and gives 0 for a start inside.
    float enter = 0.0f;
    float exit = Mathf::Infinity;
    for (int axis = 0; axis < 3; ++axis) {
        float origin = ray.origin[axis];
        float dir = ray.direction[axis];
        // Parallel to this pair of faces: either always between them or never.
        if (std::fabs(dir) < 1e-12f) {
            if (origin < lo[axis] || origin > hi[axis]) return false;
            continue;
        }
        float t0 = (lo[axis] - origin) / dir;
        float t1 = (hi[axis] - origin) / dir;
        // A negative direction meets the high face first.
        if (t0 > t1) std::swap(t0, t1);
        enter = Mathf::Max(enter, t0);
        exit = Mathf::Min(exit, t1);
        if (enter > exit) return false;
    }
    distance = enter;
    return true;
}

} // namespace nh
