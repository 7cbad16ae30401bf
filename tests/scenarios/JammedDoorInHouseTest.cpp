/*
 * Plays the struggle with the jammed door to both ends, forced open and run out of time, and
 * follows it by the state names of the door's graph. A try goes from walking up to the door,
 * through starting the struggle, to pressing E at a set pace. Once the door is open, the doorway,
 * the sound from the pantry and the player's way through are checked as well. After a lost try the
 * graph is back in its first state, so the same steps can be run again.
 */
#include <gtest/gtest.h>

#include <string>

#include "characters/audio/OccludedAudio.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/graph/GraphOwner.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Slider.h"
#include "interactables/StateInteractable.h"
#include "player/InteractionSystem.h"
#include "tests/scenarios/HouseScenario.h"

namespace nh::test {
namespace {

// The jammed door on the bedroom's east side, in the doorway to the pantry: E starts the struggle, mashing E
// forces it before its six-second countdown runs out, and too slow a pace leaves it shut for another try.
class JammedDoorInHouseTest : public HouseScenario {
protected:
    void WalkUpToTheDoor() {
        LoadHouseInEnglish();
        Play(0.5f);
        player = GameObject::Find("Player");
        door = GameObject::Find("JammedDoor");
        ASSERT_TRUE(player && door);
        body = player->GetComponent<OrsolinClone::FirstPersonController>();
        look = player->GetComponent<OrsolinClone::InteractionSystem>();
        graph = door->GetComponent<GraphOwner>();
        ASSERT_TRUE(body && look && graph);
        ASSERT_EQ(graph->currentStateName(), "Jammed");
        StandFacing(*player, *body, door->transform().position() + Vector3{0, 1.1f, 0.58f}, {0, 0, 6.0f}, 1.2f);
        // E acts on what the player looks at, so the struggle could not start unless the aim is on
        // the door.
        ASSERT_EQ(look->currentlyLookingAt.Get(), door->GetComponent<OrsolinClone::Interactable>());
        EXPECT_EQ(look->interactionText(), "FORCE THE JAMMED DOOR");
    }
    void StartStruggle() {
        Press("E");
        ASSERT_EQ(graph->currentStateName(), "Struggling");
        GameObject* countdown = GameObject::Find("JammedDoorCountdown");
        ASSERT_NE(countdown, nullptr) << "the countdown shows while the struggle lasts";
        // The clock is looked up anew for each try, because the countdown is no longer found once
        // a struggle has ended and an old pointer must not be used.
        clock = countdown->transform().Find("JammedDoorTime")->gameObject().GetComponent<Text>();
        ASSERT_NE(clock, nullptr);
    }
    // Presses E once every `frames` frames for `seconds`, or until the graph leaves the struggle.
    void Mash(int frames, float seconds) {
        // E is down for one frame and up for the rest of the period, so each round counts as a new
        // press; `frames` therefore has to be at least 2. With 30 frames a second, 4 gives 7.5
        // presses a second and 20 gives 1.5.
        for (float t = 0; t < seconds && graph->currentStateName() == "Struggling"; t += frames * Frame) {
            keys().KeyDown("E");
            PlayFrames(1);
            keys().KeyUp("E");
            PlayFrames(frames - 1);
        }
    }
    GameObject* EastPlug() const {
        // The name alone does not tell which doorway a plug fills, so the position picks it out:
        // beyond x 2.9 and within 0.1 of z 6.
        for (Transform* child : GameObject::Find("DemoHouse")->transform().children())
            if (child->gameObject().name() == "DoorwayPlug" && child->position().x > 2.9f &&
                child->position().z > 5.9f && child->position().z < 6.1f)
                return &child->gameObject();
        return nullptr;
    }

    GameObject* player = nullptr;
    GameObject* door = nullptr;
    OrsolinClone::FirstPersonController* body = nullptr;
    OrsolinClone::InteractionSystem* look = nullptr;
    GraphOwner* graph = nullptr;
    Text* clock = nullptr;
};

TEST_F(JammedDoorInHouseTest, MashingActionForcesTheDoorOpenBeforeTheCountdownRunsOut) {
    WalkUpToTheDoor();
    // Kept from before the struggle, so that the same plug can be checked after it has been
    // switched off.
    GameObject* doorway = EastPlug();
    ASSERT_NE(doorway, nullptr);
    StartStruggle();
    PlayFrames(2);
    EXPECT_EQ(clock->text, "00:06");
    Slider* bar = GameObject::Find("JammedDoorTimeBar")->GetComponent<Slider>();
    ASSERT_NE(bar, nullptr);
    Play(1.5f);
    // About 1.57 of the six seconds have gone, so an even drain would leave 0.74. The eased bar
    // stands lower, near 0.74 squared, which is about 0.55.
    EXPECT_NEAR(bar->value, 0.55f, 0.03f) << "the time bar drains with the countdown (eased out)";
    // The loop ends as soon as the door gives way, so the five seconds are only an upper limit.
    Mash(4, 5.0f);
    EXPECT_EQ(graph->currentStateName(), "GaveWay");
    EXPECT_FALSE(GameObject::Find("JammedDoorCountdown"));
    EXPECT_FALSE(doorway->activeSelf()) << "the doorway to the pantry is free";
    // GaveWay lasts while the door swings; Open follows once it has turned.
    Play(1.5f);
    EXPECT_EQ(graph->currentStateName(), "Open");
    EXPECT_NEAR(door->transform().localEulerAngles().y, 100.0f, 1.0f) << "the door swung into the pantry";
    EXPECT_EQ(door->GetComponent<OrsolinClone::StateInteractable>()->stateIndexCurrent, 1);
    EXPECT_EQ(look->interactionText(), "");

    // The pantry's radio, muffled behind the shut door, comes through the open doorway clear.
    Play(1.0f);
    auto* radio = GameObject::Find("PantryRadio")->GetComponent<NavDist::OccludedAudio>();
    ASSERT_NE(radio, nullptr);
    EXPECT_TRUE(radio->playerVisible) << "the radio shows through the doorway";
    const AudioSource* set = GameObject::Find("RadioSet")->GetComponent<AudioSource>();
    // The null backend keeps the parameters of each voice, so the filter and the gain can be
    // checked without a sound device.
    const NullAudioBackend::Voice* heard = AudioSystem::Of(world()).nullBackend()->voice(set->voice());
    ASSERT_NE(heard, nullptr);
    EXPECT_GT(heard->params.lowPassHz, 12000) << "clear";
    EXPECT_GT(heard->params.gain, 0.01f) << "and louder";

    // Through the doorway into the pantry.
    player->transform().SetPosition({1.8f, 0, 6.0f});
    // A yaw of 90 degrees faces +x, the way into the pantry. The plug stood beyond x 2.9, so
    // getting past 3.6 means that the doorway really is free.
    player->transform().SetRotation(Quaternion::Euler(0, 90, 0));
    keys().KeyDown("W");
    Play(2.0f);
    keys().KeyUp("W");
    EXPECT_GT(player->transform().position().x, 3.6f);
}

TEST_F(JammedDoorInHouseTest, TooSlowAPaceLetsTheTimeRunOutAndTheDoorHoldsForAnotherTry) {
    WalkUpToTheDoor();
    StartStruggle();
    // Seven seconds outlast the six-second countdown, so the struggle ends by itself before the
    // pressing does.
    Mash(20, 7.0f); // one and a half presses a second: the drain outruns them
    EXPECT_EQ(graph->currentStateName(), "Jammed");
    EXPECT_TRUE(log.Contains("The jammed door holds"));
    EXPECT_FALSE(GameObject::Find("JammedDoorCountdown"));
    // The plug goes only when the door gives way, so after a lost try the doorway has to be
    // blocked still.
    EXPECT_TRUE(EastPlug()->activeSelf());
    Play(0.5f);
    EXPECT_EQ(look->interactionText(), "FORCE THE JAMMED DOOR") << "the prompt is back";

    StartStruggle(); // another try starts the countdown afresh
    PlayFrames(2);
    EXPECT_EQ(clock->text, "00:06");
    // A press every three frames, ten a second, is well above the pace that failed.
    Mash(3, 5.0f);
    EXPECT_EQ(graph->currentStateName(), "GaveWay");
}

} // namespace
} // namespace nh::test
