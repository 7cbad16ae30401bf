/*
 * Computes mono sample buffers and hands them to AudioClip::Create. Each generator sizes its
 * buffer with FrameCount; the tonal and noise ones then multiply a wave or noise value by the
 * amplitude and Envelope::LevelAt, sample by sample, and Bursts adds up several Noise clips.
 * Nothing is kept between calls, so equal arguments give equal samples.
 */
#include "engine/audio/ClipGenerator.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace nh {
namespace {

constexpr float TwoPi = 6.28318530718f;

// A part frame is cut off and a negative length gives no frames: 0.5 s at 44100 Hz is 22050.
size_t FrameCount(float seconds, int frequency) { return size_t(std::max(0.0f, seconds) * float(frequency)); }

float Wave(Waveform wave, float phase) {
    // Phase is counted in cycles, not radians, and only its fraction matters: 2.75 becomes 0.75,
    // where Saw gives 0.5.
    const float f = phase - std::floor(phase);
    switch (wave) {
    case Waveform::Sine: return std::sin(TwoPi * f);
    case Waveform::Square: return f < 0.5f ? 1.0f : -1.0f;
    case Waveform::Triangle: return f < 0.5f ? 4 * f - 1 : 3 - 4 * f;
    case Waveform::Saw: return 2 * f - 1;
    }
    return 0;
}

// xorshift: a tiny repeatable noise source that does not disturb the game's shared random state.
struct Noise32 {
    // Must not be zero: the shifts would keep it zero and Next would return -1 for good. Noise
    // turns seed 0 into 1 for this reason.
    uint32_t s;
    float Next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return float(s) / 2147483648.0f - 1.0f;
    }
};

} // namespace

// With attack 0.1, decay 0.2 and sustain 0.5, the level at 0.2 s is halfway through the decay: 1 -
// 0.5 * 0.5 = 0.75.
float Envelope::LevelAt(float t, float length) const {
    if (t < 0 || t > length) return 0;
    float level = sustain;
    if (attack > 0 && t < attack)
        level = t / attack;
    else if (decay > 0 && t < attack + decay)
        level = 1.0f + (sustain - 1.0f) * ((t - attack) / decay);
    const float untilEnd = length - t;
    // Release scales whatever stage is running, so in a short sound it overlaps the attack. With
    // the default envelope and a length of 0.04 s, the level at 0.005 s is 0.035 / 0.05 = 0.7, not
    // 1.
    if (release > 0 && untilEnd < release) level *= untilEnd / release;
    return std::clamp(level, 0.0f, 1.0f);
}

std::shared_ptr<AudioClip> ClipGenerator::Tone(std::string name, float hz, float seconds, Waveform wave,
                                               float amplitude, Envelope envelope, int frequency) {
    std::vector<float> data(FrameCount(seconds, frequency));
    for (size_t i = 0; i < data.size(); ++i) {
        const float t = float(i) / float(frequency);
        data[i] = amplitude * envelope.LevelAt(t, seconds) * Wave(wave, hz * t);
    }
    return AudioClip::Create(std::move(name), 1, frequency, std::move(data));
}

std::shared_ptr<AudioClip> ClipGenerator::Sweep(std::string name, float fromHz, float toHz, float seconds,
                                                float amplitude, Envelope envelope, int frequency) {
    std::vector<float> data(FrameCount(seconds, frequency));
    float phase = 0;
    for (size_t i = 0; i < data.size(); ++i) {
        const float t = float(i) / float(frequency);
        const float hz = fromHz + (toHz - fromHz) * (seconds > 0 ? t / seconds : 0.0f);
        // The phase is summed step by step because hz * t with a changing hz would overshoot: from
        // 100 to 200 Hz in one second it would end at a pitch of 300 Hz.
        phase += hz / float(frequency);
        data[i] = amplitude * envelope.LevelAt(t, seconds) * std::sin(TwoPi * phase);
    }
    return AudioClip::Create(std::move(name), 1, frequency, std::move(data));
}

std::shared_ptr<AudioClip> ClipGenerator::Noise(std::string name, float seconds, float amplitude, float lowPass,
                                                Envelope envelope, uint32_t seed, int frequency) {
    std::vector<float> data(FrameCount(seconds, frequency));
    Noise32 noise{seed ? seed : 1u};
    // The cap below 1 keeps the level correction in the loop from dividing by zero.
    const float keep = std::clamp(lowPass, 0.0f, 0.995f);
    float smooth = 0;
    for (size_t i = 0; i < data.size(); ++i) {
        // A one-pole low pass: each output keeps part of the last one. At keep 0.5 the level falls
        // to sqrt(0.5 / 1.5), about 0.58, which the division below undoes.
        smooth = smooth * keep + noise.Next() * (1.0f - keep);
        const float t = float(i) / float(frequency);
        // Smoothing lowers the level; scale back so the amplitude means the same for any setting.
        data[i] = std::clamp(amplitude * envelope.LevelAt(t, seconds) * smooth / std::sqrt((1 - keep) / (1 + keep)),
                             -1.0f, 1.0f);
    }
    return AudioClip::Create(std::move(name), 1, frequency, std::move(data));
}

std::shared_ptr<AudioClip> ClipGenerator::Bursts(std::string name, int count, float burstSeconds, float interval,
                                                 float amplitude, float lowPass, uint32_t seed, int frequency) {
    count = std::max(0, count);
    // The last burst starts after count - 1 intervals: 3 bursts of 0.05 s, 0.3 s apart, last 0.65
    // s.
    const float total = count > 0 ? float(count - 1) * interval + burstSeconds : 0.0f;
    std::vector<float> data(FrameCount(total, frequency));
    const Envelope hit{0.002f, burstSeconds * 0.3f, 0.3f, burstSeconds * 0.5f};
    for (int b = 0; b < count; ++b) {
        // Each burst gets its own seed, so the hits differ yet repeat from run to run.
        auto burst = Noise("", burstSeconds, amplitude, lowPass, hit, seed + uint32_t(b) * 7919u, frequency);
        const size_t at = FrameCount(float(b) * interval, frequency);
        // Both bounds are needed, as cutting off part frames can put a burst's end past the
        // buffer. Overlapping bursts add up and are clamped.
        for (size_t i = 0; i < burst->data().size() && at + i < data.size(); ++i)
            data[at + i] = std::clamp(data[at + i] + burst->data()[i], -1.0f, 1.0f);
    }
    return AudioClip::Create(std::move(name), 1, frequency, std::move(data));
}

std::shared_ptr<AudioClip> ClipGenerator::Silence(std::string name, float seconds, int frequency) {
    return AudioClip::Create(std::move(name), 1, frequency, std::vector<float>(FrameCount(seconds, frequency)));
}

} // namespace nh
