/*
 * Turns an input level into a smoothed gain: CurveDb gives the reduction wanted, Step moves the
 * stored reduction towards it, and gain adds makeup and blends. Process does this once per frame
 * of samples, and the reduction carries over between calls, so separate signals need separate
 * instances.
 */
#include "engine/audio/DynamicsCompressor.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace nh {

namespace {
float Sane(float value, float fallback) { return std::isfinite(value) ? value : fallback; }
float DbToGain(float db) { return std::pow(10.0f, db / 20.0f); }
} // namespace

float DynamicsCompressor::CurveDb(float inputDb) const {
    // Plus infinity counts as very loud; minus infinity and NaN ask for no reduction.
    if (!std::isfinite(inputDb)) return inputDb > 0 ? -160.0f : 0.0f;
    const float ratio = std::max(1.0f, Sane(settings.ratio, 1.0f));
    const float knee = std::max(0.0f, Sane(settings.kneeDb, 0.0f));
    const float over = inputDb - Sane(settings.thresholdDb, 0.0f);
    const float slope = 1.0f / ratio - 1.0f; // dB of reduction per dB over the threshold
    if (knee > 0.0f && std::fabs(over) <= knee * 0.5f) {
        const float into = over + knee * 0.5f;
        // The parabola meets both straight parts. With the default settings, 3 dB over gives -0.75
        // * 36 / 12 = -2.25 dB, the same as -0.75 * 3.
        return slope * into * into / (2.0f * knee);
    }
    return over > 0.0f ? slope * over : 0.0f;
}

float DynamicsCompressor::Step(float inputDb, float seconds) {
    const float target = CurveDb(inputDb);
    const float dt = std::max(0.0f, Sane(seconds, 0.0f));
    // Deeper reduction is the attack, easing back the release.
    const float time = target < reductionDb_ ? settings.attackSeconds : settings.releaseSeconds;
    // Negated so that a NaN time also jumps straight to the target.
    if (!(time > 0.0f)) {
        reductionDb_ = target;
    } else {
        // The exponential makes the result independent of step size at a steady level: two half
        // steps land where one whole step does.
        const float follow = 1.0f - std::exp(-dt / time);
        reductionDb_ += (target - reductionDb_) * follow;
    }
    return gain();
}

float DynamicsCompressor::gain() const {
    const float blend = std::clamp(Sane(amount, 0.0f), 0.0f, 1.0f);
    const float compressed = DbToGain(reductionDb_ + Sane(settings.makeupDb, 0.0f));
    // The blend is on linear gain, not dB: a compressed gain of 0.5 at amount 0.5 gives 0.75.
    return 1.0f + (compressed - 1.0f) * blend;
}

void DynamicsCompressor::Process(float* samples, int frames, int channels, int sampleRate) {
    if (!samples || frames <= 0 || channels <= 0 || sampleRate <= 0) return;
    const float dt = 1.0f / float(sampleRate);
    for (int frame = 0; frame < frames; ++frame) {
        float* at = samples + std::ptrdiff_t(frame) * channels;
        float peak = 0.0f;
        for (int c = 0; c < channels; ++c) peak = std::max(peak, std::fabs(at[c]));
        const float levelDb = peak > 1e-8f ? 20.0f * std::log10(peak) : -160.0f;
        const float g = Step(levelDb, dt);
        // One gain for all channels keeps their balance.
        for (int c = 0; c < channels; ++c) at[c] *= g;
    }
}

} // namespace nh
