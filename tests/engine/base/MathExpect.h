/*
 * Adds vector and rotation comparisons to GoogleTest. The two macros hand their arguments to
 * predicate functions that return a result with both expressions and their values, so a failure is
 * reported at the caller's line.
 */
#pragma once

#include <cmath>

#include <gtest/gtest.h>

#include "engine/base/Format.h"
#include "engine/base/Quaternion.h"
#include "engine/base/Vector3.h"

namespace nh::test {

// The unnamed parameter is the text of the tolerance argument, which EXPECT_PRED_FORMAT3 passes in
// any case.
inline testing::AssertionResult VectorNear(const char* aExpr, const char* bExpr, const char*, Vector3 a, Vector3 b,
                                           float tolerance) {
    // The limit applies to each component and is inclusive, so a tolerance of 0 demands equality.
    // A NaN makes its comparison false and fails.
    if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << aExpr << " = (" << Str(a.x, ", ", a.y, ", ", a.z) << ") but " << bExpr
                                       << " = (" << Str(b.x, ", ", b.y, ", ", b.z) << ")";
}

// Same rotation: q and -q count as equal.
inline testing::AssertionResult SameRotation(const char* aExpr, const char* bExpr, Quaternion a, Quaternion b) {
    // For unit quaternions the dot product is the cosine of half the angle between them, so this
    // limit allows about half a degree.
    if (std::fabs(Quaternion::Dot(a, b)) > 1.0f - 1e-5f) return testing::AssertionSuccess();
    return testing::AssertionFailure() << aExpr << " = (" << Str(a.x, ", ", a.y, ", ", a.z, ", ", a.w) << ") but "
                                       << bExpr << " = (" << Str(b.x, ", ", b.y, ", ", b.z, ", ", b.w) << ")";
}

} // namespace nh::test

#define EXPECT_VEC_NEAR(a, b, tol) EXPECT_PRED_FORMAT3(::nh::test::VectorNear, a, b, tol)
#define EXPECT_SAME_ROTATION(a, b) EXPECT_PRED_FORMAT2(::nh::test::SameRotation, a, b)
