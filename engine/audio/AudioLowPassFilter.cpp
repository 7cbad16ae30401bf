/*
 * Keeps a cutoff as it was set, limits it on reading, and models how much of a given frequency it
 * lets through.
 */
#include "engine/audio/AudioLowPassFilter.h"

#include <algorithm>
#include <cmath>

#include "engine/reflect/TypeRegistry.h"

namespace nh {

void AudioLowPassFilter::SetCutoffFrequency(float hz) { cutoffFrequency = hz; }

float AudioLowPassFilter::EffectiveCutoff() const {
    return std::isfinite(cutoffFrequency) ? std::clamp(cutoffFrequency, MinHz, MaxHz) : MaxHz;
}

float LowPassResponse(float cutoffHz, float hz) {
    // A cutoff within 1 Hz of the maximum, or not finite, counts as no filtering.
    if (!std::isfinite(cutoffHz) || cutoffHz >= AudioLowPassFilter::MaxHz - 1.0f) return 1.0f;
    const float fc = std::max(cutoffHz, AudioLowPassFilter::MinHz);
    const float ratio = std::max(0.0f, hz) / fc;
    // At the cutoff itself the ratio is 1 and the gain about 0.707.
    return 1.0f / std::sqrt(1.0f + ratio * ratio);
}

float LowPassGainHF(float cutoffHz) { return std::clamp(LowPassResponse(cutoffHz, 5000.0f), 0.0f, 1.0f); }

NH_REGISTER(AudioLowPassFilter, "AudioLowPassFilter")
    .Field("cutoffFrequency", &AudioLowPassFilter::cutoffFrequency)
    .Op("SetCutoffFrequency", &AudioLowPassFilter::SetCutoffFrequency);

} // namespace nh
