/*
 * Solves Dot(normal, origin + t * direction) + distance == 0 for t, treating a near-zero
 * Dot(direction, normal) as parallel.
 */
#include "engine/base/Plane.h"

namespace nh {

bool Plane::Raycast(const Ray& ray, float& enter) const {
    float along = Vector3::Dot(ray.direction, normal);
    float toPlane = -Vector3::Dot(ray.origin, normal) - distance;
    if (Mathf::Approximately(along, 0.0f)) {
        enter = 0.0f;
        return false;
    }
    enter = toPlane / along;
    return enter > 0.0f;
}

} // namespace nh
