/*
 * Gives the screen puzzle tests a canvas for buttons and an audio backend that keeps a list of its
 * calls, so a test can ask how often a sound was started.
 */
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/object/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {

// A canvas to put buttons on, and sounds whose plays are counted.
class ScreenPuzzleFixture : public WorldFixture {
protected:
    ScreenPuzzleFixture() {
        auto backend = std::make_unique<NullAudioBackend>();
        // Kept as a plain pointer because the audio system takes ownership in the next line; it is
        // valid only as long as that system keeps this backend.
        audio = backend.get();
        AudioSystem::Of(world()).SetBackend(std::move(backend));
        canvas = &Make("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
    }
    Button& MakeButton(const std::string& name) {
        GameObject& go = Make(name, &canvas->transform());
        go.AddComponent<RectTransform>();
        return go.AddComponent<Button>();
    }
    AudioSource& MakeSound(const std::string& name) {
        AudioSource& source = Make(name).AddComponent<AudioSource>();
        source.playOnAwake = false;
        source.clip = AudioClip::Create(name, 1, 44100, std::vector<float>(441, 0.1f));
        return source;
    }
    // Plays of the source's clip (each sound here has a clip of its own name).
    int Plays(const AudioSource& source) const {
        // The spaces keep a name from matching inside a longer one. Sounds with equal clip names
        // share one count over the whole test, so a caller that makes several has to compare
        // before and after.
        const std::string name = " " + source.clip->name() + " ";
        return int(std::count_if(audio->calls().begin(), audio->calls().end(), [&](const std::string& call) {
            return call.rfind("play ", 0) == 0 && call.find(name) != std::string::npos;
        }));
    }

    NullAudioBackend* audio = nullptr;
    GameObject* canvas = nullptr;
};

} // namespace nh::test
