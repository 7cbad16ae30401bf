/*
 * Pins the sign convention of plane distances, the winding that decides which way a three-point
 * plane faces, and what a raycast reports on a hit and on a miss.
 */
#include <gtest/gtest.h>

#include "engine/base/Plane.h"
#include "tests/engine/base/MathExpect.h"

namespace nh {
namespace {

TEST(Plane, DistanceIsSignedByTheNormal) {
    // The normal goes in with length 3 and must come back with length 1, or distances would be
    // scaled.
    Plane floor(Vector3::up() * 3.0f, Vector3{0, 2, 0});
    EXPECT_VEC_NEAR(floor.normal, Vector3::up(), 0.0f);
    EXPECT_FLOAT_EQ(floor.GetDistanceToPoint({5, 7, 1}), 5.0f);
    EXPECT_FLOAT_EQ(floor.GetDistanceToPoint({5, 0, 1}), -2.0f);
    EXPECT_TRUE(floor.GetSide({0, 3, 0}));
    EXPECT_FALSE(floor.GetSide({0, 1, 0}));
    EXPECT_VEC_NEAR(floor.ClosestPointOnPlane({4, 9, -1}), Vector3({4, 2, -1}), 1e-6f);
}

TEST(Plane, ThreePointsClockwiseFromAboveFaceUp) {
    Plane p(Vector3{0, 1, 0}, Vector3{0, 1, 1}, Vector3{1, 1, 0});
    EXPECT_VEC_NEAR(p.normal, Vector3::up(), 1e-6f);
    EXPECT_FLOAT_EQ(p.GetDistanceToPoint(Vector3::zero()), -1.0f);
}

TEST(Plane, RaycastHitsOnlyAhead) {
    Plane wall(Vector3::back(), Vector3{0, 0, 10});
    float enter = 0.0f;
    EXPECT_TRUE(wall.Raycast(Ray({0, 0, 0}, {0, 0, 2}), enter));
    EXPECT_FLOAT_EQ(enter, 10.0f);
    // A plane behind the ray is a miss, yet enter still receives the negative distance; a parallel
    // ray sets it to 0.
    EXPECT_FALSE(wall.Raycast(Ray({0, 0, 0}, {0, 0, -1}), enter));
    EXPECT_FLOAT_EQ(enter, -10.0f);
    EXPECT_FALSE(wall.Raycast(Ray({0, 0, 0}, {1, 0, 0}), enter));
    EXPECT_EQ(enter, 0.0f);
    Ray ray({1, 2, 3}, {0, 0, 5});
    EXPECT_VEC_NEAR(ray.direction, Vector3::forward(), 0.0f);
    EXPECT_VEC_NEAR(ray.GetPoint(2.0f), Vector3({1, 2, 5}), 0.0f);
}

} // namespace
} // namespace nh
