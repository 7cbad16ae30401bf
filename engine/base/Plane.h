#pragma once

#include "engine/base/Ray.h"
#include "engine/base/Vector3.h"

namespace nh {

// Points p on the plane satisfy Dot(normal, p) + distance == 0.
struct Plane {
    Vector3 normal = Vector3::up();
    float distance = 0.0f;

    Plane() = default;
    Plane(Vector3 inNormal, float inDistance) : normal(inNormal.normalized()), distance(inDistance) {}
    Plane(Vector3 inNormal, Vector3 inPoint)
        : normal(inNormal.normalized()), distance(-Vector3::Dot(normal, inPoint)) {}
    // Normal is Cross(b - a, c - a): up for a, b, c turning clockwise seen from above.
    Plane(Vector3 a, Vector3 b, Vector3 c)
        : normal(Vector3::Cross(b - a, c - a).normalized()), distance(-Vector3::Dot(normal, a)) {}

    // Signed: positive on the side the normal points to.
    float GetDistanceToPoint(Vector3 point) const { return Vector3::Dot(normal, point) + distance; }
    bool GetSide(Vector3 point) const { return GetDistanceToPoint(point) > 0.0f; }
    bool SameSide(Vector3 a, Vector3 b) const {
        float da = GetDistanceToPoint(a), db = GetDistanceToPoint(b);
        return (da > 0.0f && db > 0.0f) || (da <= 0.0f && db <= 0.0f);
    }
    Vector3 ClosestPointOnPlane(Vector3 point) const { return point - normal * GetDistanceToPoint(point); }
    Plane flipped() const { return {-normal, -distance}; }
    void Flip() { *this = flipped(); }
    // True when the ray meets the plane ahead of its origin. enter is the signed distance along
    // the ray (negative when the plane is behind), 0 when the ray runs parallel.
    bool Raycast(const Ray& ray, float& enter) const;
};

} // namespace nh
