/*
 * Gives audio tests a recording back end in place of a real device, one listener and a helper that
 * makes ready-to-play sources.
 */
#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/ClipGenerator.h"
#include "engine/audio/NullAudioBackend.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {

// A world with a fresh recording back end and a listener at the origin.
class AudioFixture : public WorldFixture {
protected:
    AudioFixture() {
        // The back end is owned by the audio system; this pointer only observes it.
        backend = static_cast<NullAudioBackend*>(
            &AudioSystem::Of(World::Current()).SetBackend(std::make_unique<NullAudioBackend>()));
        AudioListener::SetVolume(1);
        AudioListener::SetPause(false);
        Make("ears").AddComponent<AudioListener>();
    }
    // Listener volume and pause are static and outlive the world, so they are reset on both sides
    // of a test.
    ~AudioFixture() override {
        AudioListener::SetVolume(1);
        AudioListener::SetPause(false);
    }

    AudioSource& MakeSource(float clipSeconds = 1.0f, std::string name = "source") {
        GameObject& go = Make(name);
        AudioSource& source = go.AddComponent<AudioSource>();
        // Playback starts only when a test asks for it.
        source.playOnAwake = false;
        source.clip = ClipGenerator::Tone(name + "-clip", 440, clipSeconds);
        return source;
    }

    NullAudioBackend* backend = nullptr;
};

} // namespace nh::test
