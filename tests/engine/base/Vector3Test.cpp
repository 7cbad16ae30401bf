/*
 * Pins the vector maths the engine relies on: left-handed cross products, angles in degrees, and
 * how lengths near zero are treated. It also covers the limits on moving, turning and damping
 * towards a target. Equals is used where a result must be exact, and the near comparisons where
 * rounding is expected.
 */
#include <gtest/gtest.h>

#include "engine/base/Vector3.h"
#include "tests/engine/base/MathExpect.h"

namespace nh {
namespace {

TEST(Vector3, CrossFollowsTheLeftHandedAxes) {
    EXPECT_TRUE(Vector3::Cross(Vector3::right(), Vector3::up()).Equals(Vector3::forward()));
    EXPECT_TRUE(Vector3::Cross(Vector3::up(), Vector3::forward()).Equals(Vector3::right()));
    EXPECT_TRUE(Vector3::Cross(Vector3::forward(), Vector3::right()).Equals(Vector3::up()));
}

TEST(Vector3, AngleIsZeroWhenEitherVectorVanishes) {
    EXPECT_EQ(Vector3::Angle(Vector3::zero(), Vector3::forward()), 0.0f);
    // Vectors this short count as having no direction and give 0, although they are perpendicular;
    // at length 1e-3 the true 90 degrees comes back.
    EXPECT_EQ(Vector3::Angle({1e-8f, 0, 0}, {0, 1e-8f, 0}), 0.0f);
    EXPECT_NEAR(Vector3::Angle({1e-3f, 0, 0}, {0, 1e-3f, 0}), 90.0f, 1e-3f);
    EXPECT_NEAR(Vector3::Angle(Vector3::forward(), Vector3::back()), 180.0f, 1e-3f);
    EXPECT_NEAR(Vector3::Angle({1, 0, 1}, Vector3::forward()), 45.0f, 1e-3f);
}

TEST(Vector3, SignedAngleIsPositiveForAPositiveYaw) {
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), Vector3::right(), Vector3::up()), 90.0f, 1e-3f);
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), Vector3::left(), Vector3::up()), -90.0f, 1e-3f);
    // Looking along the opposite axis flips the sign but keeps the size of the angle.
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), Vector3::right(), Vector3::down()), -90.0f, 1e-3f);
}

TEST(Vector3, NormalizedTinyVectorIsZeroAndEqualityIsApproximate) {
    // Below the length threshold the result is zero instead of a unit vector made mostly of
    // rounding noise.
    EXPECT_TRUE((Vector3{1e-6f, 0, 0}.normalized().Equals(Vector3::zero())));
    EXPECT_NEAR((Vector3{3, 4, 0}.normalized().magnitude()), 1.0f, 1e-6f);
    Vector3 a{1, 2, 3};
    // The last component is off by about 1e-6, which == accepts and Equals does not; an offset of
    // 1e-4 is too much for both.
    Vector3 b{1, 2, 3.000001f};
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a.Equals(b));
    EXPECT_FALSE((a == Vector3{1, 2, 3.0001f}));
    EXPECT_EQ(a[0], 1.0f);
    EXPECT_EQ(a[2], 3.0f);
}

TEST(Vector3, MoveTowardsAndClampMagnitudeNeverPassTheLimit) {
    EXPECT_VEC_NEAR(Vector3::MoveTowards(Vector3::zero(), {10, 0, 0}, 3.0f), Vector3({3, 0, 0}), 1e-6f);
    // Only 1 is left and the step allows 3, so the result must be exactly the target.
    EXPECT_TRUE(Vector3::MoveTowards({9, 0, 0}, {10, 0, 0}, 3.0f).Equals({10, 0, 0}));
    EXPECT_VEC_NEAR(Vector3::ClampMagnitude({0, 0, 10}, 2.0f), Vector3({0, 0, 2}), 1e-6f);
    EXPECT_TRUE(Vector3::ClampMagnitude({0, 0, 1}, 2.0f).Equals({0, 0, 1}));
}

TEST(Vector3, ProjectionsAndReflection) {
    // The axis has length 2 and must not scale the result: the dot product 6 over the squared
    // length 4 gives 1.5, and 1.5 * 2 = 3.
    EXPECT_VEC_NEAR(Vector3::Project({2, 3, 4}, {0, 2, 0}), Vector3({0, 3, 0}), 1e-6f);
    EXPECT_VEC_NEAR(Vector3::ProjectOnPlane({2, 3, 4}, Vector3::up()), Vector3({2, 0, 4}), 1e-6f);
    EXPECT_TRUE(Vector3::Project({2, 3, 4}, Vector3::zero()).Equals(Vector3::zero()));
    // The dot product with the normal is -1, so twice the normal is added back and y goes from -1
    // to 1.
    EXPECT_VEC_NEAR(Vector3::Reflect({1, -1, 0}, Vector3::up()), Vector3({1, 1, 0}), 1e-6f);
}

TEST(Vector3, SmoothDampConvergesWithoutOvershoot) {
    Vector3 target{3, -4, 12};
    Vector3 value = Vector3::zero(), velocity = Vector3::zero();
    float previousDistance = Vector3::Distance(value, target);
    for (int i = 0; i < 600; ++i) {
        // The velocity is carried from call to call, so it must start at zero and outlive the loop
        // body. The 600 steps make ten seconds, long against the 0.25 smoothing time.
        value = Vector3::SmoothDamp(value, target, velocity, 0.25f, Mathf::Infinity, 1.0f / 60.0f);
        float distance = Vector3::Distance(value, target);
        ASSERT_LE(distance, previousDistance + 1e-6f);
        // This dot product would turn negative once the value had gone past the target.
        ASSERT_GE(Vector3::Dot(target - value, target), -1e-4f);
        previousDistance = distance;
    }
    EXPECT_VEC_NEAR(value, target, 1e-3f);
}

TEST(Vector3, SlerpTurnsAlongTheArcAndBlendsLength) {
    // Halfway between lengths 1 and 3 is 2, and halfway round is 45 degrees, so both components
    // are 2 * 0.7071 = 1.4142.
    EXPECT_VEC_NEAR(Vector3::Slerp(Vector3::forward(), Vector3::right() * 3.0f, 0.5f),
                    Vector3({1.41421356f, 0, 1.41421356f}), 1e-5f);
    // Opposite vectors do not settle which side to turn through, so only the length and the right
    // angle are checked.
    Vector3 half = Vector3::Slerp(Vector3::forward(), Vector3::back(), 0.5f);
    EXPECT_NEAR(half.magnitude(), 1.0f, 1e-5f);
    EXPECT_NEAR(Vector3::Dot(half, Vector3::forward()), 0.0f, 1e-5f);
    EXPECT_VEC_NEAR(Vector3::Slerp(Vector3::forward(), Vector3::right(), 2.0f), Vector3::right(), 1e-5f);
}

TEST(Vector3, RotateTowardsLimitsTurnAndLengthChange) {
    // The angle limit is in radians. The length may change by 1 per call, so it goes from 1 to 2
    // on its way to 5.
    Vector3 step = Vector3::RotateTowards(Vector3::forward(), Vector3::right() * 5.0f, 30.0f * Mathf::Deg2Rad, 1.0f);
    EXPECT_NEAR(Vector3::Angle(step, Vector3::forward()), 30.0f, 1e-3f);
    EXPECT_NEAR(step.magnitude(), 2.0f, 1e-5f);
    EXPECT_VEC_NEAR(Vector3::RotateTowards(Vector3::forward(), Vector3::right(), 10.0f, 10.0f), Vector3::right(),
                    1e-6f);
}

TEST(Vector3, ConversionsKeepThePlaneComponents) {
    EXPECT_TRUE(ToVector3(Vector2{1, 2}).Equals({1, 2, 0}));
    EXPECT_TRUE(ToVector2(Vector3{1, 2, 3}).Equals({1, 2}));
    EXPECT_TRUE(ToVector4(Vector3{1, 2, 3}, 1.0f).Equals({1, 2, 3, 1}));
    EXPECT_NEAR(Vector2::SignedAngle(Vector2::right(), Vector2::up()), 90.0f, 1e-3f);
}

} // namespace
} // namespace nh
