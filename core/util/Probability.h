#pragma once

#include <array>
#include <cstdint>

#include "engine/base/Random.h"

// Named chances in percent, and the draws against them.
//
// Every draw comes from a generator of this class alone, seeded from the run's seed (so `--seed`
// repeats the draws too): reseeding the shared generator from the clock on every draw would answer
// the same within a millisecond and disturb every other user of the shared sequence.
class Probability {
public:
    enum class Type { Never0 = 0, LowVery1 = 1, Low5 = 2, Mid10 = 3, High25 = 4, Always100 = 5 };

    static constexpr std::array<int, 6> ValueTable = {0, 1, 5, 10, 25, 100};
    static constexpr int Value(Type type) { return ValueTable[static_cast<size_t>(type)]; }

    // True when an int drawn in [0, 100) is below the type's percent.
    static bool Calculate(Type type);
    // True when the percent, clamped into [0, 100], is above an int drawn in [0, 100).
    static bool Calculate(float percent);
    static bool CoinFlip() { return Calculate(50.0f); }

    // Pins the draws to `seed` until the run is next seeded (tests replay them this way).
    static void Seed(uint32_t seed);

private:
    static nh::RandomGenerator& Generator();
};
