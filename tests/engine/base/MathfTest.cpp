/*
 * Fixes the edge behaviour of the scalar helpers: ties in rounding, values too large for an int,
 * zero time steps, angles across the 0/360 seam and empty ranges. The smoothing and noise tests
 * check properties over many samples, such as never passing the target or staying within 0 to 1,
 * instead of exact values.
 */
#include <climits>
#include <cmath>

#include <gtest/gtest.h>

#include "engine/base/Format.h"
#include "engine/base/Mathf.h"

namespace nh {
namespace {

TEST(Mathf, RoundingSendsHalvesToTheEvenNeighbour) {
    struct Case {
        float value;
        int rounded;
    };
    // A half goes to whichever neighbour is even: 2.5 to 2 but 3.5 to 4. Rounding halves away from
    // zero would give 3 for the first.
    const Case cases[] = {{0.5f, 0},   {1.5f, 2},  {2.5f, 2},  {3.5f, 4},    {-0.5f, 0}, {-1.5f, -2},
                          {-2.5f, -2}, {0.49f, 0}, {0.51f, 1}, {-0.51f, -1}, {7.0f, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(Str("value ", c.value));
        EXPECT_EQ(Mathf::RoundToInt(c.value), c.rounded);
        EXPECT_EQ(Mathf::Round(c.value), static_cast<float>(c.rounded));
    }
}

TEST(Mathf, IntConversionsFloorCeilAndSaturate) {
    EXPECT_EQ(Mathf::FloorToInt(-0.5f), -1);
    EXPECT_EQ(Mathf::CeilToInt(-0.5f), 0);
    EXPECT_EQ(Mathf::FloorToInt(2.99f), 2);
    EXPECT_EQ(Mathf::CeilToInt(2.01f), 3);
    // 1e20 does not fit an int and a plain cast would be undefined, so results stop at the limits
    // and NaN becomes 0.
    EXPECT_EQ(Mathf::FloorToInt(1e20f), INT_MAX);
    EXPECT_EQ(Mathf::RoundToInt(-1e20f), INT_MIN);
    EXPECT_EQ(Mathf::RoundToInt(NAN), 0);
}

TEST(Mathf, SmoothDampConvergesWithoutOvershoot) {
    struct Case {
        float smoothTime;
        float deltaTime;
    };
    // Besides ordinary frame steps, this includes a step ten times the smoothing time and a
    // smoothing time of zero, where a naive spring would overshoot or divide by zero.
    const Case cases[] = {{0.3f, 1.0f / 60.0f}, {0.1f, 0.05f}, {0.1f, 1.0f}, {0.0f, 0.02f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(Str("smoothTime ", c.smoothTime, " dt ", c.deltaTime));
        float value = 0.0f, velocity = 0.0f, previous = 0.0f;
        for (int i = 0; i < 600; ++i) {
            // SmoothDamp keeps its state in velocity, which it updates by reference, so the same
            // variable has to go into each call.
            value = Mathf::SmoothDamp(value, 10.0f, velocity, c.smoothTime, Mathf::Infinity, c.deltaTime);
            // ASSERT ends the test at the first bad step instead of reporting up to 600 of them.
            ASSERT_LE(value, 10.0f);
            ASSERT_GE(value, previous);
            previous = value;
        }
        EXPECT_NEAR(value, 10.0f, 1e-3f);
    }
}

TEST(Mathf, SmoothDampRespectsMaxSpeedAndIgnoresZeroSteps) {
    float value = 0.0f, velocity = 0.0f;
    // Sixty steps of 1/60 s make one second, so a speed limit of 2 allows at most 2 units; getting
    // up to speed costs some of that.
    for (int i = 0; i < 60; ++i) value = Mathf::SmoothDamp(value, 100.0f, velocity, 0.2f, 2.0f, 1.0f / 60.0f);
    EXPECT_LE(value, 2.0f + 1e-3f);
    EXPECT_GT(value, 1.0f);
    float before = velocity;
    // A step of zero must leave both position and velocity alone; a velocity worked out by
    // dividing by the step would become invalid.
    EXPECT_EQ(Mathf::SmoothDamp(value, 100.0f, velocity, 0.2f, 2.0f, 0.0f), value);
    EXPECT_EQ(velocity, before);
}

TEST(Mathf, MoveTowardsStepsWithoutPassingTheTarget) {
    EXPECT_EQ(Mathf::MoveTowards(0.0f, 10.0f, 3.0f), 3.0f);
    EXPECT_EQ(Mathf::MoveTowards(0.0f, -10.0f, 3.0f), -3.0f);
    // Only 1 is left and the step is 3, so the result is the target itself, not 12.
    EXPECT_EQ(Mathf::MoveTowards(9.0f, 10.0f, 3.0f), 10.0f);
    EXPECT_EQ(Mathf::MoveTowards(10.0f, 10.0f, 3.0f), 10.0f);
}

TEST(Mathf, AngleHelpersTakeTheShortWayRound) {
    // 10 - 350 = -340, and a full turn more gives the short way, 20. An exact half turn is
    // reported as +180.
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350.0f, 10.0f), 20.0f);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(10.0f, 350.0f), -20.0f);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(0.0f, 180.0f), 180.0f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350.0f, 10.0f, 5.0f), 355.0f);
    // The step of 50 exceeds the gap of 20, so the target comes back as it was given.
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350.0f, 10.0f, 50.0f), 10.0f);
    // The result is not wrapped: 350 plus half of 20 is 360, not 0.
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(350.0f, 10.0f, 0.5f), 360.0f);
    // Unlike fmod, which keeps the sign and would give -1, the result lies in 0 to 360.
    EXPECT_FLOAT_EQ(Mathf::Repeat(-1.0f, 360.0f), 359.0f);
    EXPECT_FLOAT_EQ(Mathf::Repeat(725.0f, 360.0f), 5.0f);
    // With length 2 the value rises to 2 and falls back over a period of 4, so 3 is on the way
    // down at 1 and 5 is on the way up at 1.
    EXPECT_FLOAT_EQ(Mathf::PingPong(3.0f, 2.0f), 1.0f);
    EXPECT_FLOAT_EQ(Mathf::PingPong(5.0f, 2.0f), 1.0f);
}

TEST(Mathf, LerpClampsAndInverseLerpHandlesAnEmptyRange) {
    EXPECT_EQ(Mathf::Lerp(2.0f, 4.0f, 1.5f), 4.0f);
    EXPECT_EQ(Mathf::Lerp(2.0f, 4.0f, -1.0f), 2.0f);
    EXPECT_EQ(Mathf::LerpUnclamped(2.0f, 4.0f, 1.5f), 5.0f);
    EXPECT_EQ(Mathf::InverseLerp(2.0f, 4.0f, 3.0f), 0.5f);
    // An empty range would mean dividing by zero; 0 is returned instead.
    EXPECT_EQ(Mathf::InverseLerp(2.0f, 2.0f, 3.0f), 0.0f);
    EXPECT_EQ(Mathf::Clamp(5, 0, 3), 3);
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-0.1f), -1.0f);
    // 1e-7 is about one float step at 1.0, the kind of difference rounding leaves.
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.001f));
}

TEST(Mathf, PerlinNoiseIsSmoothAndStaysInUnitRange) {
    // Each starts at the opposite end of the range, so the samples have to pull them apart.
    float lowest = 1.0f, highest = 0.0f;
    for (int i = 0; i < 200; ++i) {
        for (int j = 0; j < 50; ++j) {
            // The fractional strides land inside noise cells, not just on whole coordinates, and x
            // runs from -7 to about 27, which covers negative input.
            float x = i * 0.173f - 7.0f, y = j * 0.291f + 1000.0f;
            float n = Mathf::PerlinNoise(x, y);
            ASSERT_GE(n, 0.0f);
            ASSERT_LE(n, 1.0f);
            // Moving x by 0.001 may change the value by 0.01 at most, which rules out jumps
            // between neighbouring points.
            ASSERT_NEAR(Mathf::PerlinNoise(x + 1e-3f, y), n, 1e-2f);
            lowest = Mathf::Min(lowest, n);
            highest = Mathf::Max(highest, n);
        }
    }
    // Shows that the noise really spreads out; a constant 0.5 would pass the checks inside the
    // loop.
    EXPECT_LT(lowest, 0.3f);
    EXPECT_GT(highest, 0.7f);
}

} // namespace
} // namespace nh
