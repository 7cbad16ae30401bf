#pragma once

#include "engine/base/Ray.h"
#include "engine/base/Vector3.h"

namespace nh {

// Axis-aligned box by centre and half size. Faces count as inside.
struct Bounds {
    Vector3 center = Vector3::zero();
    Vector3 extents = Vector3::zero();

    Bounds() = default;
    // size is the full edge lengths, as scene data states boxes.
    Bounds(Vector3 boxCenter, Vector3 size) : center(boxCenter), extents(size * 0.5f) {}

    Vector3 size() const { return extents * 2.0f; }
    void SetSize(Vector3 value) { extents = value * 0.5f; }
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    void SetMinMax(Vector3 min, Vector3 max) {
        extents = (max - min) * 0.5f;
        center = min + extents;
    }
    void Encapsulate(Vector3 point) { SetMinMax(Vector3::Min(min(), point), Vector3::Max(max(), point)); }
    void Encapsulate(const Bounds& other) {
        SetMinMax(Vector3::Min(min(), other.min()), Vector3::Max(max(), other.max()));
    }
    // Grows the size (not the extents) by amount along every axis.
    void Expand(float amount) { extents += Vector3{amount, amount, amount} * 0.5f; }
    void Expand(Vector3 amount) { extents += amount * 0.5f; }

    bool Contains(Vector3 point) const;
    bool Intersects(const Bounds& other) const;
    // The point itself when inside.
    Vector3 ClosestPoint(Vector3 point) const;
    // 0 when inside.
    float SqrDistance(Vector3 point) const;
    // distance is where the ray enters the box; 0 when the ray starts inside it.
    bool IntersectRay(const Ray& ray, float& distance) const;
    bool IntersectRay(const Ray& ray) const {
        float ignored;
        return IntersectRay(ray, ignored);
    }

    bool operator==(const Bounds& other) const { return center == other.center && extents == other.extents; }
};

} // namespace nh
