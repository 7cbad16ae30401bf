/*
 * Loads a small scene from JSON and checks that the sound components arrive with their nested
 * ranges and with references resolved to live objects.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/audio/AmbientAudioManager.h"
#include "core/audio/AudioSourceRandom.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/object/GameObject.h"
#include "tests/support/SceneJson.h"
#include "tests/support/WorldFixture.h"

namespace {

using SoundPlayersSceneTest = nh::test::WorldFixture;

TEST_F(SoundPlayersSceneTest, ScenesPlaceSoundPlayersWithTheirRangesAndSources) {
    // The null backend is set before loading, so the scene's audio source is created with it in
    // place.
    nh::AudioSystem::Of(nh::World::Current()).SetBackend(std::make_unique<nh::NullAudioBackend>());
    std::string error;
    // The second object refers to "radio" by its id, as does the random player on "radio" itself.
    ASSERT_TRUE(nh::test::LoadSceneFromJson(world(), R"({"version": 1, "objects": [
        {"id": "radio", "components": [
            {"type": "AudioSource", "playOnAwake": false},
            {"type": "AudioSourceRandom", "Audio": {"AudioSource": "radio", "Pitch": {"Min": 0.9, "Max": 1.1},
                                                    "Volume": {"Min": 0.5, "Max": 0.5},
                                                    "LoopPauseTime": {"Min": 1, "Max": 2}}}]},
        {"id": "ambient", "components": [
            {"type": "AmbientAudioManager", "audioTracks": ["radio"], "transitionTime": 1.5}]}]})",
                                            &error))
        << error;
    nh::GameObject* radio = nh::GameObject::Find("radio");
    // A fatal check, because the next line dereferences the pointer.
    ASSERT_NE(radio, nullptr);
    auto* random = radio->GetComponent<AudioSourceRandom>();
    ASSERT_NE(random, nullptr);
    // The scene names an object, but the field holds a component: the id "radio" must resolve to
    // the AudioSource on that object.
    EXPECT_EQ(random->Audio.AudioSource.Get(), radio->GetComponent<nh::AudioSource>());
    // One end of each range is checked, enough to show that the nested Min and Max keys are read.
    EXPECT_FLOAT_EQ(random->Audio.Pitch.Max, 1.1f);
    EXPECT_FLOAT_EQ(random->Audio.Volume.Min, 0.5f);
    EXPECT_FLOAT_EQ(random->Audio.LoopPauseTime.Max, 2.0f);
    auto* ambient = nh::GameObject::Find("ambient")->GetComponent<AmbientAudioManager>();
    ASSERT_EQ(ambient->audioTracks.size(), 1u);
    EXPECT_FLOAT_EQ(ambient->transitionTime, 1.5f);
}

} // namespace
