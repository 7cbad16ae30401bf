#pragma once

#include "core/audio/AudioSourceRandomClip.h"
#include "engine/object/Component.h"

// Holds one random-clip player so that scene data (buttons, animation events, graph tasks) can
// trigger it.
class AudioSourceRandom : public nh::Component {
public:
    AudioSourceRandomClip Audio;

    void PlayRandom() { Audio.PlayRandom(); }
    void PlayRandomIgnoreVolume() { Audio.PlayRandomIgnoreVolume(); }
    void PlayRandom(float fadeTime) { Audio.PlayRandom(fadeTime); }
    void PlayLoopRandom() { Audio.PlayLoopRandom(); }
    void PlayLoopRandom(float fadeTime) { Audio.PlayLoopRandomFade(fadeTime); }
    void Stop();
    void Stop(float fadeTime);
};
