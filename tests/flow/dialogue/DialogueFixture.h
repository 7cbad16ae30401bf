/*
 * Sets up what the dialogue task tests share and drives a task by hand, with no graph running it.
 * The constructor configures the keys, builds the speaker and its voice source, caches two tone
 * clips, subscribes to the hub's dialogue events and steps once. A test makes a task with Task(),
 * starts it with a first Tick of its own, then uses Frames or Press to let time and input pass.
 * What the task announces collects in said, offered and toggles for comparison.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "characters/talking/TalkingActor.h"
#include "core/hub/Message.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/ClipGenerator.h"
#include "engine/data/ResourceCache.h"
#include "engine/graph/GraphOwner.h"
#include "engine/graph/Task.h"
#include "engine/input/InjectedInputBackend.h"
#include "engine/input/InputConfig.h"
#include "engine/input/InputSystem.h"
#include "engine/object/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {

// A speaker with a mouth and a voice source, a graph owner for the line tasks, confirm keys on injected
// input ("E" is Action, "Enter" UISubmit), and the hub's dialogue events recorded.
class DialogueFixture : public WorldFixture {
protected:
    // Thirty frames make a second, so the 0.3 s voice lasts about nine frames.
    static constexpr float Frame = 1.0f / 30.0f;

    DialogueFixture() {
        InputConfig config;
        std::string error;
        // EXPECT is used because ASSERT returns from the function on failure, which a constructor
        // doesn't allow.
        EXPECT_TRUE(InputConfig::Parse(R"({"actions": [{"name": "Action"}, {"name": "UISubmit"}],
            "categories": [{"name": "Default", "enabledAtStart": true}],
            "maps": [{"category": "Default", "controller": "Keyboard",
                      "bindings": [{"element": "E", "action": "Action"}, {"element": "Enter", "action": "UISubmit"}]}]})",
                                       "dialogue.input.json", config, error))
            << error;
        InputSystem::Of(world()).SetConfig(std::move(config));

        speaker = &Make("Speaker");
        GraphOwner& graphs = speaker->AddComponent<GraphOwner>();
        // The owner serves here as the tasks' context, and the tests tick the tasks themselves, so
        // no graph should start on its own.
        graphs.startOnEnable = false;
        context.owner = &graphs;
        context.agent = speaker;
        mouth = &Make("Mouth", &speaker->transform()).AddComponent<MeshRenderer>();
        actor = &speaker->AddComponent<TalkingActor>();
        actor->actorMesh = mouth;
        actor->normalMat = std::make_shared<Material>();
        actor->openMouth = std::make_shared<Material>();
        actor->openLevel = 0.01f;
        voice = &Make("Voice").AddComponent<AudioSource>();
        voice->playOnAwake = false;
        // Voices of one second and of 0.3 s, in the base language.
        ResourceCache<AudioClip>::Shared().Add("voice/en/Test/Line", ClipGenerator::Tone("TestLine", 220, 1.0f));
        // The cache key has the "voice/en/" folder in front, while a statement names the clip
        // simply as "Test/Short".
        ResourceCache<AudioClip>::Shared().Add("voice/en/Test/Short", ClipGenerator::Tone("TestShort", 220, 0.3f));
        said_ = Message::FpsDialogue::SayDialogueEvent.Subscribe(this, &DialogueFixture::OnSay);
        choice_ = Message::FpsDialogue::ChoiceDialogueEvent.Subscribe(this, &DialogueFixture::OnChoice);
        toggled_ = Message::FpsDialogue::DialogueUiToggle.Subscribe(this, &DialogueFixture::OnToggle);
        // Lets the new objects and the key setup go through one frame before a test begins.
        Step(Frame);
    }

    // Conditions are enabled here because they have to be listening before the event they wait
    // for, while actions start with their first Tick. The task gets a pointer to the fixture's
    // context, so it must not be used after the fixture is gone.
    template <class T>
    std::unique_ptr<T> Task() {
        auto task = std::make_unique<T>();
        task->SetContext(&context);
        if constexpr (std::is_base_of_v<ConditionTask, T>) task->Enable();
        return task;
    }
    // Frames as a graph runs them: the world steps, then the task ticks while it runs.
    void Frames(ActionTask& task, int count) {
        // The step comes first so that the tick sees that frame's keys and sound. A finished task
        // isn't ticked again, but the world still steps for the full count.
        for (int i = 0; i < count; ++i) {
            Step(Frame);
            if (task.isRunning()) task.Tick();
        }
    }
    // A key held for one frame.
    void Press(ActionTask& task, const char* key) {
        // Takes two frames, one with the key down and one after its release, so a second Press of
        // the same key counts as a new press. A running task may therefore be ticked twice.
        keys().KeyDown(key);
        Frames(task, 1);
        keys().KeyUp(key);
        Frames(task, 1);
    }
    InjectedInputBackend& keys() { return *InputSystem::Of(world()).injected(); }
    static Statement Line(std::string guid, std::string voiceName = {}) {
        return Statement{"A line", std::move(guid), std::move(voiceName), {}};
    }

    void OnSay(std::string speakerGuid, std::string textGuid) { said.emplace_back(speakerGuid, textGuid); }
    // The question goes into `said` like a spoken line, so its size counts both kinds, while
    // `offered` keeps just the latest answers.
    void OnChoice(std::string speakerGuid, std::string textGuid, std::vector<std::string> answers) {
        said.emplace_back(speakerGuid, textGuid);
        offered = std::move(answers);
    }
    void OnToggle(bool show) { toggles.push_back(show); }

    GameObject* speaker = nullptr;
    MeshRenderer* mouth = nullptr;
    TalkingActor* actor = nullptr;
    AudioSource* voice = nullptr;
    GraphContext context;
    std::vector<std::pair<std::string, std::string>> said;
    std::vector<std::string> offered;
    std::vector<bool> toggles;

private:
    // Declared last, so they are destroyed before the lists that their handlers write to.
    Subscription said_, choice_, toggled_;
};

} // namespace nh::test
