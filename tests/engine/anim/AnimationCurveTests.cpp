#include <gtest/gtest.h>

#include "engine/anim/AnimationCurve.h"

namespace nh {
namespace {

AnimationCurve BobPeriod() {
    return AnimationCurve::Smooth({{0.0f, 0.0f}, {0.5f, 1.0f}, {1.0f, 0.0f}, {1.5f, -1.0f}, {2.0f, 0.0f}});
}

TEST(AnimationCurveTest, PassesThroughEveryKeyAndHoldsTheEndsOutsideThem) {
    const AnimationCurve curve = BobPeriod();
    struct Case {
        float time, value;
    } cases[] = {{0, 0}, {0.5f, 1}, {1, 0}, {1.5f, -1}, {2, 0}, {-3, 0}, {7, 0}};
    for (const Case& c : cases) EXPECT_NEAR(curve.Evaluate(c.time), c.value, 1e-6f) << "at " << c.time;
    EXPECT_FLOAT_EQ(curve.lastKeyTime(), 2.0f);
}

TEST(AnimationCurveTest, SmoothTangentsAreFlatAtPeaksAndJoinTheEndsOfALoopingPeriod) {
    const AnimationCurve curve = BobPeriod();
    EXPECT_FLOAT_EQ(curve.keys[1].outTangent, 0.0f); // the top
    EXPECT_FLOAT_EQ(curve.keys[3].inTangent, 0.0f);  // the bottom
    EXPECT_FLOAT_EQ(curve.keys[2].inTangent, -2.0f); // mean of the slopes either side
    // The first and last keys leave and arrive at the same slope, so the wrap has no kink.
    EXPECT_FLOAT_EQ(curve.keys.front().outTangent, curve.keys.back().inTangent);
    // Nothing overshoots the peaks, and values between keys follow the Hermite segment.
    for (float t = 0; t <= 2; t += 0.01f) {
        EXPECT_LE(curve.Evaluate(t), 1.0f + 1e-6f);
        EXPECT_GE(curve.Evaluate(t), -1.0f - 1e-6f);
    }
    EXPECT_NEAR(curve.Evaluate(0.25f), 0.625f, 1e-6f);
    EXPECT_NEAR(curve.Evaluate(1.75f), -0.625f, 1e-6f);
}

TEST(AnimationCurveTest, KeysGivenOutOfOrderAreSortedAndAnEmptyCurveReadsZero) {
    AnimationCurve curve({{1, 10, 0, 0}, {0, 0, 0, 0}});
    EXPECT_FLOAT_EQ(curve.keys.front().time, 0.0f);
    EXPECT_NEAR(curve.Evaluate(0.5f), 5.0f, 1e-5f); // flat tangents: an ease in and out, halfway at the middle
    EXPECT_LT(curve.Evaluate(0.25f), 2.5f);
    EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(3), 0.0f);
    AnimationCurve single = AnimationCurve::Smooth({{1.0f, 4.0f}});
    EXPECT_FLOAT_EQ(single.Evaluate(-1), 4.0f);
    EXPECT_FLOAT_EQ(single.Evaluate(9), 4.0f);
}

} // namespace
} // namespace nh
