/*
 * Drives the player on the pit ladder and checks the climb, the pause after leaving it, the modes
 * in which it must not take hold, and the prompts. SetUp loads the house and finds the player's
 * parts, and the climbing tests then move the player into the pit. The first test works through
 * held keys alone, while others call the ladder's OnTriggerStay directly to choose the exact
 * moment of contact. The result is read from PlayerStates, the ladder's cooldown flag and its
 * InteractionString.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/hub/Message.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "interactables/Ladder.h"
#include "player/FirstPersonController.h"
#include "player/InteractionSystem.h"
#include "player/PlayerStates.h"
#include "tests/scenarios/HouseScenario.h"

namespace {

using States = OrsolinClone::PlayerStates::States;

// The stairwell's pit has a ladder up to the landing; its top runs under a low ceiling, where the
// climber's head makes the body crouch, so the way onto the landing is a low passage.
class LadderInHouseTest : public nh::test::HouseScenario {
protected:
    void SetUp() override {
        LoadHouse();
        player = nh::GameObject::Find("Player");
        ASSERT_NE(player, nullptr);
        states = player->GetComponent<OrsolinClone::PlayerStates>();
        body = player->GetComponent<OrsolinClone::FirstPersonController>();
        ASSERT_TRUE(states && body);
        Play(0.5f);
    }
    nh::Vector3 Feet() const { return player->transform().position(); }
    // Holds the keys until `done` holds (or `seconds` go by); true when it held.
    bool HoldUntil(std::initializer_list<const char*> held, const std::function<bool()>& done, float seconds = 8) {
        for (const char* key : held) keys().KeyDown(key);
        bool reached = false;
        for (int i = 0; i < int(seconds * 30) && !(reached = done()); ++i) PlayFrames(1);
        for (const char* key : held) keys().KeyUp(key);
        return reached;
    }
    void IntoThePit() {
        player->transform().SetPosition({-5.0f, -6.0f, 0.6f});
        Play(0.5f);
        // The spot must be clear of the ladder: half a second there has to leave the player in
        // Normal, or the tests would begin in the middle of a climb.
        ASSERT_EQ(states->StateCheck(), States::Normal);
    }

    nh::GameObject* player = nullptr;
    OrsolinClone::PlayerStates* states = nullptr;
    OrsolinClone::FirstPersonController* body = nullptr;
};

TEST_F(LadderInHouseTest, ClimbingOutOfThePitCrouchesUnderTheLowPassageOntoTheLanding) {
    IntoThePit();
    auto onLadder = [&] { return states->StateCheck() == States::Ladder; };
    // The landing is at height 0 and the pit floor at -6, so 0.05 means that the feet have just
    // cleared the landing's edge.
    auto atTheTop = [&] { return Feet().y > 0.05f; };
    auto onTheLanding = [&] { return Feet().x > -3.9f; };
    // The pit start is at z 0.6; "S" walks towards lower z, and below 0.3 the low ceiling no
    // longer covers the player.
    auto outFromUnder = [&] { return Feet().z < 0.3f; };
    ASSERT_TRUE(HoldUntil({"W"}, onLadder, 3)) << "walking into the ladder climbs it";
    ASSERT_TRUE(HoldUntil({"Space"}, atTheTop)) << "feet at " << Feet().y;
    EXPECT_TRUE(body->isCrouching) << "the head met the low ceiling's crouch volume";
    EXPECT_EQ(states->StateCheck(), States::Ladder);
    ASSERT_TRUE(HoldUntil({"D"}, onTheLanding, 4)) << "x " << Feet().x;
    Play(0.2f);
    EXPECT_EQ(states->StateCheck(), States::Normal) << "off the ladder onto the landing";
    EXPECT_NEAR(Feet().y, 0, 0.1f);
    EXPECT_TRUE(body->isCrouching) << "leaving the ladder does not stand the body up";
    // The same key is pressed twice in this test: here the ceiling must refuse the standing up,
    // and further on, out in the open, it must allow it.
    Press("C");
    Play(0.3f);
    EXPECT_TRUE(body->isCrouching) << "no room to stand under the low ceiling";
    ASSERT_TRUE(HoldUntil({"S"}, outFromUnder, 4)) << "z " << Feet().z;
    Press("C");
    Play(0.5f);
    EXPECT_FALSE(body->isCrouching) << "out from under the ceiling the player stands";
    EXPECT_EQ(log.Count(nh::LogLevel::Error), 0);
}

TEST_F(LadderInHouseTest, SteppingOffAndBackOnWithinHalfASecondDoesNotClimbAgain) {
    IntoThePit();
    auto* ladder = nh::GameObject::Find("PitLadder")->GetComponent<Ladder>();
    auto* capsule = player->GetComponent<nh::Collider>();
    ASSERT_TRUE(ladder && capsule);
    auto onLadder = [&] { return states->StateCheck() == States::Ladder; };
    auto offLadder = [&] { return states->StateCheck() == States::Normal; };
    ASSERT_TRUE(HoldUntil({"W"}, onLadder, 3));
    ASSERT_TRUE(HoldUntil({"S"}, offLadder, 3));
    // Leaving the ladder starts the cool-down, during which contact with the volume must not begin
    // a climb.
    EXPECT_TRUE(ladder->cooldown);
    ladder->OnTriggerStay(*capsule); // back in the volume at once
    EXPECT_EQ(states->StateCheck(), States::Normal) << "cooling down";
    // Just past the half second, so the flag must have cleared by itself.
    Play(0.55f);
    EXPECT_FALSE(ladder->cooldown);
    ladder->OnTriggerStay(*capsule);
    EXPECT_EQ(states->StateCheck(), States::Ladder) << "climbs again after the cool-down";
}

TEST_F(LadderInHouseTest, TouchingTheLadderInAnotherModeLeavesThatModeAlone) {
    IntoThePit();
    auto* ladder = nh::GameObject::Find("PitLadder")->GetComponent<Ladder>();
    auto* capsule = player->GetComponent<nh::Collider>();
    // The climb may not pull the player out of these modes: contact has to leave the state as it
    // was set.
    for (States mode : {States::Cutscene, States::Trapped, States::Hiding, States::Menu}) {
        states->ChangeState(mode);
        ladder->OnTriggerStay(*capsule);
        EXPECT_EQ(states->StateCheck(), mode);
    }
    // The flag also shows that the contacts above were ignored, and were not treated as leaving
    // the ladder.
    EXPECT_FALSE(ladder->cooldown);
    // Swimming differs from the four modes above: the state is kept too, but the contact does
    // start the cool-down.
    states->ChangeState(States::Swimming);
    ladder->OnTriggerStay(*capsule);
    EXPECT_EQ(states->StateCheck(), States::Swimming) << "water inside the volume ends the climb, not the swim";
    EXPECT_TRUE(ladder->cooldown);
}

TEST_F(LadderInHouseTest, TheLoftLadderOutOfReachSaysSoUntilActionIsReleased) {
    nh::GameObject* loft = nh::GameObject::Find("LoftLadder");
    ASSERT_NE(loft, nullptr);
    auto* ladder = loft->GetComponent<Ladder>();
    ASSERT_NE(ladder, nullptr);
    // The prompt is worked out by this call, so it has to run before InteractionString is read.
    ladder->DisplayCheck();
    EXPECT_EQ(ladder->InteractionString, "Climb");
    ladder->Interact();
    EXPECT_EQ(ladder->InteractionString, "Can't reach");
    // Raising the event takes the place of letting the action key go; the ladder must restore its
    // prompt inside Raise, as no frame follows.
    Message::InteractionReleasePlayer.Raise();
    EXPECT_EQ(ladder->InteractionString, "Climb");
    nh::GameObject* pit = nh::GameObject::Find("PitLadder");
    ASSERT_NE(pit, nullptr);
    pit->GetComponent<Ladder>()->DisplayCheck();
    EXPECT_EQ(pit->GetComponent<Ladder>()->InteractionString, "") << "from at or above its foot: no prompt";
}

} // namespace
