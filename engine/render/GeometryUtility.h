#pragma once

#include <array>

#include "engine/base/Bounds.h"
#include "engine/base/Matrix4x4.h"
#include "engine/base/Plane.h"

namespace nh {

// Frustum planes in the order left, right, bottom, top, near, far; every normal points inwards.
using FrustumPlanes = std::array<Plane, 6>;

struct GeometryUtility {
    // Planes of the volume a projection * view matrix maps into clip space (-w..w on every axis).
    static FrustumPlanes CalculateFrustumPlanes(const Matrix4x4& viewProjection);
    // True when the box is inside or crosses the volume. Conservative near the volume's corners:
    // a box outside but close to an edge may count as inside, never the other way round.
    static bool TestPlanesAABB(const FrustumPlanes& planes, const Bounds& bounds);
    // The world-space box around a local box carried by a matrix.
    static Bounds TransformBounds(const Matrix4x4& matrix, const Bounds& local);
};

} // namespace nh
