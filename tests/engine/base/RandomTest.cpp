/*
 * Checks the seeded generator, the shared Random built on one, and the salted streams that take
 * their seed from the shared run. Most cases seed a generator, draw from it and compare with
 * bounds, pinned numbers or a second run of the same draws. The order of draws matters throughout,
 * because each draw moves the state that the next one starts from.
 */
#include <climits>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/Random.h"

namespace nh {
namespace {

// Seeds whose first 24-bit draw is the largest and the smallest possible, so the ends of the
// float ranges can be checked directly.
constexpr uint32_t SeedDrawingOne = 19333426;
constexpr uint32_t SeedDrawingZero = 3054910;

TEST(Random, IntRangeExcludesMaxAndGivesMinForAnEmptyRange) {
    RandomGenerator random(1);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int v = random.Range(-1, 2);
        ASSERT_GE(v, -1);
        ASSERT_LT(v, 2);
        seen.insert(v);
    }
    // Seeing three distinct values proves that -1, 0 and 1 all turn up, not just that the bounds
    // hold.
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(random.Range(5, 5), 5);
    EXPECT_EQ(random.Range(5, 2), 5);
    EXPECT_EQ(random.Range(7, 8), 7);
    for (int i = 0; i < 100; ++i) {
        // The width of this range, 2^32 - 1, does not fit an int, so the span has to be computed
        // unsigned.
        int wide = random.Range(INT_MIN, INT_MAX);
        EXPECT_LT(wide, INT_MAX);
    }
}

TEST(Random, FloatRangeIncludesBothEndsInEitherOrder) {
    EXPECT_EQ(RandomGenerator(SeedDrawingOne).value(), 1.0f);
    EXPECT_EQ(RandomGenerator(SeedDrawingZero).value(), 0.0f);
    EXPECT_EQ(RandomGenerator(SeedDrawingOne).Range(2.0f, 5.0f), 5.0f);
    EXPECT_EQ(RandomGenerator(SeedDrawingZero).Range(2.0f, 5.0f), 2.0f);
    // With the ends reversed, the largest draw still lands on the second argument: 5 + 1 * (2 - 5)
    // = 2.
    EXPECT_EQ(RandomGenerator(SeedDrawingOne).Range(5.0f, 2.0f), 2.0f);
    RandomGenerator random(3);
    for (int i = 0; i < 1000; ++i) {
        float v = random.Range(5.0f, 2.0f);
        ASSERT_GE(v, 2.0f);
        ASSERT_LE(v, 5.0f);
    }
    EXPECT_EQ(random.Range(4.0f, 4.0f), 4.0f);
}

TEST(Random, SameSeedGivesTheSameSequenceEverywhere) {
    // Pinned so a change of generator, seeding or mapping shows up here rather than as a
    // different run of the game.
    RandomGenerator random(42);
    EXPECT_EQ(random.NextUInt(), 1776835114u);
    EXPECT_EQ(random.NextUInt(), 4165204688u);
    RandomGenerator ranges(42);
    // Two generators with one seed are used so that the raw draws above do not shift this
    // sequence.
    const int expected[] = {14, 88, 35, 70, 33};
    for (int e : expected) EXPECT_EQ(ranges.Range(0, 100), e);
    EXPECT_NE(RandomGenerator(43).NextUInt(), 1776835114u);
}

TEST(Random, SavedStateReplaysTheSequence) {
    RandomGenerator random(9);
    // One draw first, so the saved state lies inside the sequence and differs from a fresh
    // seeding.
    random.value();
    RandomState saved = random.state();
    float first = random.value();
    int second = random.Range(0, 1000);
    random.SetState(saved);
    EXPECT_EQ(random.value(), first);
    EXPECT_EQ(random.Range(0, 1000), second);
}

TEST(Random, SharedGeneratorIsReseededByInitState) {
    Random::InitState(1234);
    float a = Random::value();
    int b = Random::Range(0, 100);
    Random::InitState(1234);
    EXPECT_EQ(Random::value(), a);
    // Shared() must hand out the same generator that the static calls draw from, or this second
    // draw would not follow on.
    EXPECT_EQ(Random::Shared().Range(0, 100), b);
}

TEST(Random, AStreamFollowsTheRunsSeedAndLeavesTheSharedSequenceAlone) {
    auto draws = [](RandomStream& stream) {
        std::vector<uint32_t> out;
        for (int i = 0; i < 8; ++i) out.push_back(stream.generator().NextUInt());
        return out;
    };
    RandomStream stream(0xA5A5u), other(0x5A5Au);
    Random::InitState(21);
    const RandomState shared = Random::state();
    const auto first = draws(stream);
    EXPECT_EQ(Random::state(), shared);
    EXPECT_NE(draws(other), first); // another salt, another sequence
    Random::InitState(21);
    // The run's seed number is 21 both times, so the stream cannot detect a restart by comparing
    // seeds alone; it has to notice the InitState call.
    EXPECT_EQ(draws(stream), first); // the same seed starts it over
    Random::InitState(22);
    EXPECT_NE(draws(stream), first);
    stream.Pin(3);
    const auto pinned = draws(stream);
    // Pinning again to the same number restarts the stream, while the run's own seed stays at 22.
    stream.Pin(3);
    EXPECT_EQ(draws(stream), pinned);
    EXPECT_EQ(Random::seed(), 22u);
}

TEST(Random, GeometricDrawsStayOnTheirShapes) {
    RandomGenerator random(5);
    for (int i = 0; i < 500; ++i) {
        ASSERT_LE(random.insideUnitSphere().sqrMagnitude(), 1.0f);
        ASSERT_NEAR(random.onUnitSphere().magnitude(), 1.0f, 1e-5f);
        ASSERT_LE(random.insideUnitCircle().sqrMagnitude(), 1.0f);
        Quaternion q = random.rotation();
        ASSERT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f);
    }
}

} // namespace
} // namespace nh
