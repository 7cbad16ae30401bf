/*
 * Stands the player at two places in the house and checks how a radio sounds from each: behind a
 * shut door, and close by with its knob pressed. Enter loads the scene and collects the
 * components, so it comes first. The tests then compare the measured distances and volume with
 * what the null audio backend was told to play, so no sound device is needed.
 */
#include <gtest/gtest.h>

#include "characters/DistancePlayerMine.h"
#include "characters/audio/OccludedAudio.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"
#include "player/FirstPersonController.h"
#include "tests/scenarios/HouseScenario.h"

namespace nh::test {
namespace {

// A radio hisses in the pantry behind the bedroom's jammed door. With the door shut the radio is heard by the
// walk round through the hall and the kitchen: quiet and dull. Once the door is forced (the jammed door's
// scenario) the player sees it and hears it by the straight line.
class OccludedRadioInHouseTest : public HouseScenario {
protected:
    // The occlusion and distance components sit on one object and the audio source on another, so
    // both are looked up.
    void Enter() {
        LoadHouse();
        Play(0.7f);
        player = GameObject::Find("Player");
        ASSERT_NE(player, nullptr);
        body = player->GetComponent<OrsolinClone::FirstPersonController>();
        GameObject* radio = GameObject::Find("PantryRadio");
        GameObject* set = GameObject::Find("RadioSet");
        ASSERT_TRUE(body && radio && set);
        occluded = radio->GetComponent<NavDist::OccludedAudio>();
        record = radio->GetComponent<NavDist::DistancePlayerMine>();
        source = set->GetComponent<AudioSource>();
        ASSERT_TRUE(occluded && record && source);
        ASSERT_TRUE(source->isPlaying());
    }
    // Looks the voice up afresh on each call. A missing voice is recorded as a failure and an
    // empty static one is returned, so the reference stays valid and the test can go on.
    const NullAudioBackend::Voice& Heard() {
        const NullAudioBackend::Voice* voice = AudioSystem::Of(world()).nullBackend()->voice(source->voice());
        EXPECT_NE(voice, nullptr);
        static const NullAudioBackend::Voice none;
        return voice ? *voice : none;
    }
    void FaceTheDoor() { StandFacing(*player, *body, {2.97f, 1.45f, 6}, {0, 0, 6}, 1.1f); }

    GameObject* player = nullptr;
    OrsolinClone::FirstPersonController* body = nullptr;
    NavDist::OccludedAudio* occluded = nullptr;
    NavDist::DistancePlayerMine* record = nullptr;
    AudioSource* source = nullptr;
};

TEST_F(OccludedRadioInHouseTest, TheRadioBehindTheShutDoorIsHeardByTheWayRoundQuietAndMuffled) {
    Enter();
    FaceTheDoor();
    Play(1.5f);
    EXPECT_FALSE(occluded->playerVisible) << "the shut door hides the radio";
    EXPECT_LT(record->DistanceVector3, 4);
    // With a straight distance of 3.5, for example, the walk must come to more than 11.5 and, by
    // the next check, less than 20.
    EXPECT_GT(record->DistanceNavMesh, record->DistanceVector3 + 8) << "the way round is through the hall and kitchen";
    EXPECT_LT(record->DistanceNavMesh, 20) << "but there is one";
    EXPECT_GT(Heard().params.gain, 0) << "heard, faintly";
    EXPECT_LT(Heard().params.gain, 0.01f);
    EXPECT_LT(Heard().params.lowPassHz, 3000) << "and muffled";
    EXPECT_LT(Heard().LevelAt(8000), Heard().LevelAt(100) * 0.5f) << "its hiss duller than its hum";
}

TEST_F(OccludedRadioInHouseTest, TheRadiosKnobTurnsItDownAndUpAgain) {
    Enter();
    StandFacing(*player, *body, {4.4f, 0.62f, 6.4f}, {6, 0, 6}, 1.0f);
    Play(1);
    // Measured rather than assumed to be 0.8, so the later checks compare against the level
    // actually heard at this spot.
    const float loud = source->volume;
    EXPECT_GT(loud, 0.5f) << "beside the radio it plays near its full 0.8";
    Press("E");
    Play(1);
    EXPECT_NEAR(occluded->AudioToOccludeMine[0].VolumeMax, 0.2f, 1e-6);
    // The knob takes the maximum from 0.8 to 0.2, a quarter, so the volume should fall in the same
    // ratio: 0.76 would become about 0.19.
    EXPECT_NEAR(source->volume, loud / 4, 0.05f);
    Press("E");
    Play(1);
    EXPECT_NEAR(source->volume, loud, 0.05f);
}

} // namespace
} // namespace nh::test
