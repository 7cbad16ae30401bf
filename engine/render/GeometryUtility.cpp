/*
 * Works out which boxes a view can see, so that draws outside it can be skipped. The planes come
 * straight from a projection * view matrix and lie in world space, so a mesh's local box has to go
 * through TransformBounds before TestPlanesAABB.
 */
#include "engine/render/GeometryUtility.h"

#include <cmath>

namespace nh {

namespace {

// A clip bound such as x >= -w reads row3 + row0 >= 0, so adding or subtracting rows gives the
// plane. Dividing by the normal's length turns its values into real distances; a zero normal
// leaves the default plane.
Plane MakePlane(Vector4 row3, Vector4 row, float sign) {
    const float a = row3.x + sign * row.x, b = row3.y + sign * row.y, c = row3.z + sign * row.z,
                d = row3.w + sign * row.w;
    const float length = std::sqrt(a * a + b * b + c * c);
    Plane plane;
    if (length > 0.0f) {
        plane.normal = {a / length, b / length, c / length};
        plane.distance = d / length;
    }
    return plane;
}

} // namespace

FrustumPlanes GeometryUtility::CalculateFrustumPlanes(const Matrix4x4& m) {
    const Vector4 r0 = m.GetRow(0), r1 = m.GetRow(1), r2 = m.GetRow(2), r3 = m.GetRow(3);
    return {MakePlane(r3, r0, 1.0f),  MakePlane(r3, r0, -1.0f), MakePlane(r3, r1, 1.0f),
            MakePlane(r3, r1, -1.0f), MakePlane(r3, r2, 1.0f),  MakePlane(r3, r2, -1.0f)};
}

bool GeometryUtility::TestPlanesAABB(const FrustumPlanes& planes, const Bounds& bounds) {
    for (const Plane& plane : planes) {
        const Vector3& n = plane.normal;
        // The box's half size along the normal: extents (1, 2, 3) against normal (0, 1, 0) reach
        // 2.
        const float reach =
            std::abs(n.x) * bounds.extents.x + std::abs(n.y) * bounds.extents.y + std::abs(n.z) * bounds.extents.z;
        if (plane.GetDistanceToPoint(bounds.center) + reach < 0.0f) return false;
    }
    return true;
}

Bounds GeometryUtility::TransformBounds(const Matrix4x4& m, const Bounds& local) {
    const Vector3 center = m.MultiplyPoint3x4(local.center);
    Vector3 extents;
    for (int row = 0; row < 3; ++row) {
        float sum = 0.0f;
        for (int col = 0; col < 3; ++col) {
            const float e = col == 0 ? local.extents.x : col == 1 ? local.extents.y : local.extents.z;
            // Absolute values, or a rotation's negative terms would shrink the box.
            sum += std::abs(m(row, col)) * e;
        }
        (row == 0 ? extents.x : row == 1 ? extents.y : extents.z) = sum;
    }
    Bounds result;
    result.center = center;
    result.extents = extents;
    return result;
}

} // namespace nh
