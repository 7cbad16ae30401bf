#pragma once

#include <cstdint>

#include "engine/base/Quaternion.h"
#include "engine/base/Vector2.h"
#include "engine/base/Vector3.h"

namespace nh {

// The whole state of a generator; copy it out and back in to replay a sequence.
struct RandomState {
    uint32_t s[4] = {};
    bool operator==(const RandomState&) const = default;
};

// A private, seeded generator (xoshiro128**): the same seed gives the same sequence on every
// platform and build.
class RandomGenerator {
public:
    explicit RandomGenerator(uint32_t seed = 0) { InitState(seed); }

    void InitState(uint32_t seed);
    RandomState state() const { return state_; }
    void SetState(const RandomState& state);

    uint32_t NextUInt();
    // min <= result < max; min itself when max <= min.
    int Range(int min, int max);
    // Between min and max with both ends included; the order of the two does not matter.
    float Range(float min, float max);
    // 0..1, both ends included.
    float value();
    Vector3 insideUnitSphere();
    Vector3 onUnitSphere();
    Vector2 insideUnitCircle();
    // Uniformly distributed over all orientations.
    Quaternion rotation();

private:
    RandomState state_;
};

// The process-wide generator. Its seed comes from the wall clock unless InitState is called (the
// app passes a seed from the command line, tests pass their own).
class Random {
public:
    static RandomGenerator& Shared();
    // Also the run's seed that every RandomStream follows.
    static void InitState(uint32_t seed);
    // The last seed given to InitState, or the clock's at start.
    static uint32_t seed();
    static RandomState state() { return Shared().state(); }
    static void SetState(const RandomState& state) { Shared().SetState(state); }

    static int Range(int min, int max) { return Shared().Range(min, max); }
    static float Range(float min, float max) { return Shared().Range(min, max); }
    static float value() { return Shared().value(); }
    static Vector3 insideUnitSphere() { return Shared().insideUnitSphere(); }
    static Vector3 onUnitSphere() { return Shared().onUnitSphere(); }
    static Vector2 insideUnitCircle() { return Shared().insideUnitCircle(); }
    static Quaternion rotation() { return Shared().rotation(); }
};

// A private generator that follows the run's seed: it draws a sequence of its own, so its draws leave
// the shared sequence alone, and it starts over from the run's seed mixed with `salt` whenever
// Random::InitState is called, so a run repeats from its seed alone.
class RandomStream {
public:
    explicit RandomStream(uint32_t salt) : salt_(salt) {}
    RandomGenerator& generator();
    // Pins the sequence until the run is next reseeded.
    void Pin(uint32_t seed);

private:
    uint32_t salt_;
    uint64_t seededAt_ = 0; // the InitState count it last followed; 0: never
    RandomGenerator generator_;
};

} // namespace nh
