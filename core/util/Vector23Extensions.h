/*
 * Static helpers that take vectors by value and hand back a new one with a single component
 * replaced or shifted, so the caller's vector changes only if the result is assigned back. The
 * others pick, measure or project vectors, and one draws a random float; the struct itself keeps
 * no state.
 */
#pragma once

#include "engine/base/Quaternion.h"
#include "engine/base/Random.h"
#include "engine/base/Vector2.h"
#include "engine/base/Vector3.h"

// Component edits and distances on copies of vectors.
struct Vector23Extensions {
    static nh::Vector2 SetX(nh::Vector2 v, float x) { return {x, v.y}; }
    static nh::Vector2 SetY(nh::Vector2 v, float y) { return {v.x, y}; }
    static nh::Vector2 AddX(nh::Vector2 v, float x) { return {v.x + x, v.y}; }
    static nh::Vector2 AddY(nh::Vector2 v, float y) { return {v.x, v.y + y}; }

    static nh::Vector3 SetX(nh::Vector3 v, float x) { return {x, v.y, v.z}; }
    static nh::Vector3 SetY(nh::Vector3 v, float y) { return {v.x, y, v.z}; }
    static nh::Vector3 SetZ(nh::Vector3 v, float z) { return {v.x, v.y, z}; }
    static nh::Vector3 AddX(nh::Vector3 v, float x) { return {v.x + x, v.y, v.z}; }
    static nh::Vector3 AddY(nh::Vector3 v, float y) { return {v.x, v.y + y, v.z}; }
    static nh::Vector3 AddZ(nh::Vector3 v, float z) { return {v.x, v.y, v.z + z}; }

    // The unnamed first argument only selects the overload; the result is a copy of b.
    static nh::Vector3 Clone(nh::Vector3, nh::Vector3 b) { return b; }
    static nh::Quaternion Clone(nh::Quaternion, nh::Quaternion b) { return b; }

    static float Distance(nh::Vector3 a, nh::Vector3 b) { return nh::Vector3::Distance(a, b); }
    // In the x-z plane.
    static float Distance2d(nh::Vector3 a, nh::Vector3 b) { return nh::Vector2::Distance({a.x, a.z}, {b.x, b.z}); }
    // The vector's z lands in the result's y, so {1, 2, 3} gives {1, 3}.
    static nh::Vector2 Vec3_XZ(nh::Vector2, nh::Vector3 b) { return {b.x, b.z}; }
    // A shared-generator float in [range.x, range.y].
    static float Random(nh::Vector2 range) { return nh::Random::Range(range.x, range.y); }
};
