#pragma once

#include <memory>
#include <vector>

#include "core/audio/AudioSourceVariable.h"
#include "engine/time/RoutineHandle.h"

namespace nh {
class Routine;
}

// A sound player that picks one of its clips at random on every play, and can loop random clips
// with random pauses in between. The loop is a scheduler routine linked to the source: it ends when
// killed, replaced, or when the source (or this player) is destroyed.
class AudioSourceRandomClip : public AudioSourceVariable {
public:
    MinMaxPair LoopPauseTime{0.0f, 0.0f};
    std::vector<std::shared_ptr<nh::AudioClip>> clips;
    nh::RoutineHandle loopCoroutine;
    int currentClip = 0;

    AudioSourceRandomClip() = default;
    AudioSourceRandomClip(nh::AudioSource* source, MinMaxPair volume, MinMaxPair pitch);
    ~AudioSourceRandomClip() override;
    // Copies the settings, never the running loop: one loop has one owner.
    AudioSourceRandomClip(const AudioSourceRandomClip& other);
    AudioSourceRandomClip& operator=(const AudioSourceRandomClip& other);

    // An empty clip list plays nothing (logged once per player).
    void PlayRandom();
    void PlayRandomIgnoreVolume();
    void PlayRandom(float fadeDuration);
    void PlayLoopRandom();
    void PlayLoopRandomFade(float duration);
    // The clip that plays plays on.
    void StopLoopRandom();

private:
    // The chosen clip, or null when there is none to choose from.
    std::shared_ptr<nh::AudioClip> Choose();
    void StartLoop(float fadeDuration);
    nh::Routine Loop(float fadeDuration);

    bool warnedEmpty_ = false;
};
