#pragma once

#include "engine/base/Vector3.h"

namespace nh {

struct Ray {
    Vector3 origin = Vector3::zero();
    Vector3 direction = Vector3::forward();

    Ray() = default;
    // The direction is stored normalised, so distances along the ray are in world units.
    Ray(Vector3 rayOrigin, Vector3 rayDirection) : origin(rayOrigin), direction(rayDirection.normalized()) {}

    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

} // namespace nh
