#pragma once

#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"

namespace nh {

enum class Waveform { Sine, Square, Triangle, Saw };

// Attack, decay and release in seconds; sustain is the level held between decay and release.
struct Envelope {
    float attack = 0.005f;
    float decay = 0.0f;
    float sustain = 1.0f;
    float release = 0.05f;
    // Level at `t` seconds into a sound of `length` seconds.
    float LevelAt(float t, float length) const;
};

// Sounds made in code, so the game ships no binary sound files. All mono, 44.1 kHz unless told.
class ClipGenerator {
public:
    static std::shared_ptr<AudioClip> Tone(std::string name, float hz, float seconds, Waveform wave = Waveform::Sine,
                                           float amplitude = 0.5f, Envelope envelope = {}, int frequency = 44100);
    // A tone whose pitch slides from `fromHz` to `toHz`.
    static std::shared_ptr<AudioClip> Sweep(std::string name, float fromHz, float toHz, float seconds,
                                            float amplitude = 0.5f, Envelope envelope = {}, int frequency = 44100);
    // White noise; `lowPass` 0..1 smooths it (0 none, towards 1 a dull rumble). Seeded, so repeatable.
    static std::shared_ptr<AudioClip> Noise(std::string name, float seconds, float amplitude = 0.5f,
                                            float lowPass = 0.0f, Envelope envelope = {}, uint32_t seed = 1,
                                            int frequency = 44100);
    // `count` short noise bursts `interval` seconds apart (footsteps, knocks, rattles).
    static std::shared_ptr<AudioClip> Bursts(std::string name, int count, float burstSeconds, float interval,
                                             float amplitude = 0.6f, float lowPass = 0.5f, uint32_t seed = 1,
                                             int frequency = 44100);
    static std::shared_ptr<AudioClip> Silence(std::string name, float seconds, int frequency = 44100);
};

} // namespace nh
