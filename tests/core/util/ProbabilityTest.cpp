/*
 * Checks percentage rolls and coin flips drawn from a generator private to Probability. Seeding it
 * makes the draws repeatable, and an identically seeded generator replayed beside it predicts each
 * result. The shared generator is not advanced by these draws, but restarting it with a given seed
 * restarts them too.
 */
#include "core/util/Probability.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/Clock.h"
#include "engine/base/Random.h"

namespace {

TEST(ProbabilityTest, NeverIsAlwaysFalseAndAlwaysIsAlwaysTrue) {
    Probability::Seed(7);
    for (int i = 0; i < 500; ++i) {
        EXPECT_FALSE(Probability::Calculate(Probability::Type::Never0));
        EXPECT_TRUE(Probability::Calculate(Probability::Type::Always100));
        // Out-of-range percentages behave like the ends: -20 never succeeds and 250 always does.
        EXPECT_FALSE(Probability::Calculate(-20.0f));
        EXPECT_TRUE(Probability::Calculate(250.0f));
    }
}

TEST(ProbabilityTest, PercentRuleFollowsTheDrawnInt) {
    // Replays the private generator to know each draw in advance.
    for (const auto& [type, percent] :
         {std::pair{Probability::Type::Low5, 5}, {Probability::Type::High25, 25}, {Probability::Type::Mid10, 10}}) {
        Probability::Seed(99);
        nh::RandomGenerator replay(99);
        for (int i = 0; i < 200; ++i) {
            // Each Calculate call must use up exactly one draw, or the two generators fall out of
            // step. Low5 succeeds for draws 0 to 4.
            const int draw = replay.Range(0, 100);
            EXPECT_EQ(Probability::Calculate(type), draw < percent);
        }
        Probability::Seed(99);
        replay.InitState(99);
        for (int i = 0; i < 200; ++i) {
            const int draw = replay.Range(0, 100);
            EXPECT_EQ(Probability::Calculate(static_cast<float>(percent)), static_cast<float>(percent) > draw);
        }
    }
}

TEST(ProbabilityTest, DrawsLeaveTheSharedGeneratorAloneAndDifferWithinOneMillisecond) {
    // With the clock frozen, flips seeded from the time would all be equal; the wide band of 50 to
    // 150 trues rules that out.
    nh::WallClock::SetSource([] { return int64_t{1'700'000'000'123}; });
    nh::Random::InitState(5);
    const nh::RandomState before = nh::Random::state();
    Probability::Seed(1);
    int trues = 0;
    for (int i = 0; i < 200; ++i) trues += Probability::CoinFlip() ? 1 : 0;
    nh::WallClock::ResetSource();
    EXPECT_EQ(nh::Random::state(), before);
    EXPECT_GT(trues, 50);
    EXPECT_LT(trues, 150);
}

TEST(ProbabilityTest, TheRunsSeedRepeatsTheDraws) {
    auto draws = [] {
        std::string out;
        for (int i = 0; i < 64; ++i) out += Probability::CoinFlip() ? '1' : '0';
        return out;
    };
    nh::Random::InitState(42);
    const std::string first = draws();
    nh::Random::InitState(42);
    EXPECT_EQ(draws(), first);
    nh::Random::InitState(43);
    EXPECT_NE(draws(), first);
}

} // namespace
