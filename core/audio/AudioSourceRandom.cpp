/*
 * Exposes a random-clip player to scene data as named ops. Playing is forwarded directly, while
 * both ways of stopping end the loop first.
 */
#include "core/audio/AudioSourceRandom.h"

#include "engine/reflect/TypeRegistry.h"

// The casts pick one overload each; the fading versions get names of their own because an op is
// found by its string.
NH_REGISTER(AudioSourceRandom, "AudioSourceRandom")
    .Field("Audio", &AudioSourceRandom::Audio)
    .Op("PlayRandom", static_cast<void (AudioSourceRandom::*)()>(&AudioSourceRandom::PlayRandom))
    .Op("PlayRandomIgnoreVolume", &AudioSourceRandom::PlayRandomIgnoreVolume)
    .Op("PlayRandomFade", static_cast<void (AudioSourceRandom::*)(float)>(&AudioSourceRandom::PlayRandom))
    .Op("PlayLoopRandom", static_cast<void (AudioSourceRandom::*)()>(&AudioSourceRandom::PlayLoopRandom))
    .Op("PlayLoopRandomFade", static_cast<void (AudioSourceRandom::*)(float)>(&AudioSourceRandom::PlayLoopRandom))
    .Op("Stop", static_cast<void (AudioSourceRandom::*)()>(&AudioSourceRandom::Stop))
    .Op("StopFade", static_cast<void (AudioSourceRandom::*)(float)>(&AudioSourceRandom::Stop));

void AudioSourceRandom::Stop() {
    // The loop waits for silence and then plays again, so it must end before the clip does.
    Audio.StopLoopRandom();
    Audio.Stop();
}

void AudioSourceRandom::Stop(float fadeTime) {
    Audio.StopLoopRandom();
    Audio.StopFade(fadeTime);
}
