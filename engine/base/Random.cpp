#include "engine/base/Random.h"

#include <cmath>

#include "engine/base/Clock.h"

namespace nh {

namespace {

uint32_t RotateLeft(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

uint64_t SplitMix64(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

} // namespace

void RandomGenerator::InitState(uint32_t seed) {
    // Spread the 32-bit seed over the whole state so that nearby seeds give unrelated sequences.
    uint64_t x = seed;
    uint64_t a = SplitMix64(x), b = SplitMix64(x);
    state_.s[0] = static_cast<uint32_t>(a);
    state_.s[1] = static_cast<uint32_t>(a >> 32);
    state_.s[2] = static_cast<uint32_t>(b);
    state_.s[3] = static_cast<uint32_t>(b >> 32);
}

void RandomGenerator::SetState(const RandomState& state) {
    state_ = state;
    // An all-zero state would only ever produce zeros.
    if (state_ == RandomState{}) state_.s[0] = 1;
}

uint32_t RandomGenerator::NextUInt() {
    uint32_t* s = state_.s;
    uint32_t result = RotateLeft(s[1] * 5, 7) * 9;
    uint32_t t = s[1] << 9;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = RotateLeft(s[3], 11);
    return result;
}

int RandomGenerator::Range(int min, int max) {
    if (max <= min) return min;
    uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(max) - min);
    // Reject the top sliver of draws that would make low results more likely than high ones.
    uint32_t limit = UINT32_MAX - UINT32_MAX % span;
    uint32_t draw;
    do {
        draw = NextUInt();
    } while (draw >= limit);
    return static_cast<int>(static_cast<int64_t>(min) + draw % span);
}

float RandomGenerator::value() {
    // 24 bits fill a float mantissa exactly; dividing by 2^24 - 1 makes 0 and 1 both reachable.
    return static_cast<float>(NextUInt() >> 8) / 16777215.0f;
}

float RandomGenerator::Range(float min, float max) {
    float t = value();
    // This form returns min at t == 0 and max at t == 1 exactly.
    return (1.0f - t) * min + t * max;
}

Vector3 RandomGenerator::insideUnitSphere() {
    for (;;) {
        Vector3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (p.sqrMagnitude() <= 1.0f) return p;
    }
}

Vector3 RandomGenerator::onUnitSphere() {
    for (;;) {
        Vector3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        float sqr = p.sqrMagnitude();
        if (sqr <= 1.0f && sqr > 1e-6f) return p / std::sqrt(sqr);
    }
}

Vector2 RandomGenerator::insideUnitCircle() {
    for (;;) {
        Vector2 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (p.sqrMagnitude() <= 1.0f) return p;
    }
}

Quaternion RandomGenerator::rotation() {
    float u1 = value(), u2 = value() * 2.0f * Mathf::PI, u3 = value() * 2.0f * Mathf::PI;
    float a = std::sqrt(1.0f - u1), b = std::sqrt(u1);
    return Quaternion::Normalize({a * std::sin(u2), a * std::cos(u2), b * std::sin(u3), b * std::cos(u3)});
}

namespace {
struct RunSeed {
    uint32_t seed = static_cast<uint32_t>(WallClock::NowMilliseconds());
    uint64_t count = 1; // InitState calls, counting the clock's seed at start as the first
};
RunSeed& Run() {
    static RunSeed run;
    return run;
}
} // namespace

RandomGenerator& Random::Shared() {
    static RandomGenerator shared(Run().seed);
    return shared;
}

void Random::InitState(uint32_t seed) {
    Shared().InitState(seed);
    Run().seed = seed;
    ++Run().count;
}

uint32_t Random::seed() { return Run().seed; }

RandomGenerator& RandomStream::generator() {
    if (seededAt_ != Run().count) {
        generator_.InitState(Run().seed ^ salt_);
        seededAt_ = Run().count;
    }
    return generator_;
}

void RandomStream::Pin(uint32_t seed) {
    generator_.InitState(seed);
    seededAt_ = Run().count;
}

} // namespace nh
