/*
 * Sets up single situations for the killer and lets its behaviour graph play them out, watching
 * the graph's state, the values on its board and what changes in the house. A test puts the player
 * and the killer in place, shortens waits on the board where needed, then restarts the killer's
 * round or sends the graph an event. PlayUntil runs the frames until a condition holds or a time
 * limit passes, so a false result is also used to show that something does not happen.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "characters/NavigationController.h"
#include "characters/SightDetectable.h"
#include "characters/gore/VictimDismemberModel.h"
#include "characters/victims/Cage.h"
#include "characters/victims/VictimBindData.h"
#include "characters/victims/VictimHook.h"
#include "core/audio/AudioSourceRandom.h"
#include "engine/audio/AudioSource.h"
#include "engine/graph/GraphOwner.h"
#include "interactables/HideBedInteractable.h"
#include "player/Flashlight.h"
#include "player/PlayerStates.h"
#include "player/fpsHealth.h"
#include "tests/scenarios/KillerScenario.h"

namespace nh::test {
namespace {

using Humanoid::Agent::NavigationController;
using OrsolinClone::PlayerStates;

// What the killer does to the house in the shipped data: the bed the player hides under in the utility
// room, the captives' cells and the meat hook north of the study, its scream, the lights going out when the
// player dies.
class KillerActionsInHouseTest : public KillerScenario {
protected:
    void Enter() {
        EnterHouse();
        // A failed ASSERT inside EnterHouse leaves only that function, so this check keeps the
        // player from being used when the set-up failed.
        if (HasFatalFailure()) return;
        states = player->GetComponent<PlayerStates>();
        ASSERT_NE(states, nullptr);
    }
    // The killer set down at `feet`, its round starting there with a long wait.
    void KillerAt(Vector3 feet) { RestartKillerRound(feet, 0, 30); }
    // Null stands for a missing object as well as for one without the component.
    VictimBindData* Captive(const char* name) {
        GameObject* object = GameObject::Find(name);
        return object ? object->GetComponent<VictimBindData>() : nullptr;
    }

    PlayerStates* states = nullptr;
};

TEST_F(KillerActionsInHouseTest, ThePlayerHidingUnderTheBedIsPulledOutAndTheBedTurnedOver) {
    Enter();
    auto* bed = GameObject::Find("HideBed")->GetComponent<OrsolinClone::HideBedInteractable>();
    ASSERT_NE(bed, nullptr);
    sight->canScanIllumination = false;
    bed->Interact();
    Play(2);
    ASSERT_EQ(states->StateCheck(), PlayerStates::States::Hiding);
    // Hiding shows in two places, the player's own state and the killer's board, and both have to
    // agree before the hunt begins.
    ASSERT_TRUE(board().Get<bool>("Is Under Bed"));
    // A single search point with a half-second wait keeps what the killer does before the bed
    // short, so that the bed is reached within the 60 seconds allowed below.
    board().Set("PtsToSearchCount", 1);
    board().Set("SearchPtWait", 0.5f);
    board().Set("trappedTime", 0.0f);
    KillerAt({5.0f, 0, -1.6f});
    graph->SendEvent("Trapped"); // held a second, then it hunts: its agenda, then the bed
    // Copied before the bed is turned over, so the distance is measured to where the point was at
    // the start.
    const Vector3 stand = bed->killerPt->position();
    bool atTheBed = false;
    ASSERT_TRUE(PlayUntil(
        [&] {
            // Once true it stays true, so it tells whether the killer came within 0.8 of the point
            // at any check up to the flip, even if it had moved by then.
            atTheBed = atTheBed || Vector3::Distance(killer->transform().position(), stand) < 0.8f;
            return bed->flipped;
        },
        60))
        << "the killer turns the bed over; state " << State();
    EXPECT_TRUE(atTheBed) << "standing at its side";
    EXPECT_NE(states->StateCheck(), PlayerStates::States::Hiding) << "the player was pulled out";
    Play(1.5f);
    EXPECT_EQ(bed->InteractionString, "") << "a flipped bed hides no one";
    EXPECT_TRUE(board().Get<Value::List>("UnflippedBeds").size() == 1u) << "the house's one bed was on its list";
}

TEST_F(KillerActionsInHouseTest, OnAQuietRoundTheKillerTakesACaptiveFromItsCellHangsItAndChopsAnArm) {
    Enter();
    PlayerGone();
    VictimBindData* ada = Captive("Victim_Ada");
    ASSERT_NE(ada, nullptr);
    ASSERT_EQ(ada->GetCurrentState(), VictimStates::InCage);
    Cage* cell = ada->originalCage.Get();
    ASSERT_NE(cell, nullptr);
    const Value::List hooks = board().Get<Value::List>("HookPoints");
    ASSERT_EQ(hooks.size(), 1u);
    // The board holds the hook as a reference to a plain component, so it has to be cast before
    // its own members can be read.
    auto* hook = hooks[0].As<Ref<Component>>()->As<VictimHook>().Get();
    ASSERT_NE(hook, nullptr) << "the hook of the cells";
    // Set before the round is restarted, so that the new round runs with the short wait and the
    // trip to the cages falls within the five seconds below.
    board().Set("CageRoundWait", 1.0f);
    KillerAt({0, 0, 14.0f});
    ASSERT_TRUE(PlayUntil([&] { return State() == "GoToCages"; }, 5)) << State();
    EXPECT_EQ(board().Get<Ref<GameObject>>("ChoosenVictim").Get(), &ada->gameObject()) << "the first cell's captive";

    // Hang is the end of the whole trip, from the cell to the hook, hence the long limit. The
    // checks that follow compare both ends: the cell has let go of the captive and the hook holds
    // it.
    ASSERT_TRUE(PlayUntil([&] { return ada->GetCurrentState() == VictimStates::Hang; }, 40)) << State();
    EXPECT_EQ(cell->victim.Get(), nullptr) << "taken out of its cell";
    EXPECT_EQ(ada->transform().parent(), hook->victimHookPt.Get()) << "hung from the hook";
    EXPECT_TRUE(hook->isOccupied());
    EXPECT_LT(Vector3::Distance(killer->transform().position(), hook->victimHookPt->position()), 2.5f)
        << "the killer stands at the hook";

    auto* parts = ada->GetComponent<VictimDismemberModel>();
    ASSERT_NE(parts, nullptr);
    ASSERT_FALSE(parts->parts.empty());
    // A cut part is switched off, not removed from the list, so the first entry can still be read
    // afterwards.
    ASSERT_TRUE(PlayUntil([&] { return !parts->parts[0]->activeSelf(); }, 5)) << "the first arm's hand is cut off";
    EXPECT_TRUE(PlayUntil([&] { return State() == "Patrol"; }, 5)) << "back on its round";
    EXPECT_EQ(ada->transform().parent(), hook->victimHookPt.Get()) << "and the captive hangs on";
}

TEST_F(KillerActionsInHouseTest, WithEveryCellEmptyTheKillerKeepsToItsRound) {
    Enter();
    PlayerGone();
    // Only the cells' references are cleared; the captives themselves are left in the house.
    for (const char* name : {"CellA", "CellB"}) GameObject::Find(name)->GetComponent<Cage>()->victim = {};
    board().Set("CageRoundWait", 0.5f);
    KillerAt({0, 0, 14.0f});
    // Four seconds is eight times the wait of 0.5, so the trip would have started by now if there
    // were a captive to take.
    EXPECT_FALSE(PlayUntil([&] { return State() == "GoToCages"; }, 4)) << "nothing to take";
}

TEST_F(KillerActionsInHouseTest, AChasingKillerScreamsThenPausesBeforeItScreamsAgain) {
    Enter();
    auto* scream = GameObject::Find("KillerScream")->GetComponent<AudioSourceRandom>();
    ASSERT_NE(scream, nullptr);
    AudioSource* source = scream->Audio.AudioSource.Get();
    ASSERT_NE(source, nullptr);
    KillerAt({-1.2f, 0, 6.6f});
    // Puts the player 3.6 units from the killer along z, from 6.6 to 3.0, before the event starts
    // the chase.
    player->transform().SetPosition({-1.2f, 0, 3.0f});
    graph->SendEvent("PlayerSeen");
    // No frame is played between the event and this check: the graph changes state within
    // SendEvent.
    ASSERT_EQ(State(), "Chase");
    ASSERT_TRUE(PlayUntil([&] { return source->isPlaying(); }, 0.5f)) << "a scream as the chase starts";
    // The pitch is one of two fixed values and not a range, so either of them is right.
    const float pitch = scream->Audio.Pitch.Min;
    EXPECT_TRUE(pitch == 0.85f || pitch == 1.15f) << pitch;
    ASSERT_TRUE(PlayUntil([&] { return !source->isPlaying(); }, 3)) << "the clip ends";
    // The window of 2.5 seconds closes before the shortest pause of three is over, so the next
    // scream cannot fall within it.
    EXPECT_FALSE(PlayUntil([&] { return source->isPlaying(); }, 2.5f)) << "a pause of three seconds at least";
}

TEST_F(KillerActionsInHouseTest, ThePlayersDeathSwitchesOffTheStealthMetersAndTheFlashlight) {
    Enter();
    auto* light = player->GetComponent<Flashlight>();
    ASSERT_NE(light, nullptr);
    GameObject* meters = GameObject::Find("StealthMeters");
    ASSERT_NE(meters, nullptr);
    light->Load(true, true);
    Play(0.5f);
    // The flashlight has to be on first, or finding it off after the death would show nothing.
    ASSERT_TRUE(light->flashlightModel->activeSelf());
    player->GetComponent<OrsolinClone::fpsHealth>()->ForceDeath();
    Play(0.5f);
    ASSERT_EQ(State(), "PlayerDead");
    EXPECT_FALSE(light->flashlightModel->activeSelf());
    EXPECT_FALSE(meters->activeSelf());
    // Death switches off the light and the meters, but the player object itself stays active.
    EXPECT_TRUE(player->activeSelf());
}

TEST_F(KillerActionsInHouseTest, OnItsRoundTheKillerStopsAtTheArmedTrapsOfTheVentRoomOnly) {
    Enter();
    PlayerGone();
    KillerAt({-1.2f, 0, 6.6f});
    // The bedroom comes first, while the flag is still unset, so that its becoming true later can
    // only be due to the move to the vent room.
    EXPECT_FALSE(PlayUntil([&] { return board().Get<bool>("BearTrapNear"); }, 2.5f)) << "none in the bedroom";
    KillerAt({12.0f, 0, 0.6f});
    EXPECT_TRUE(PlayUntil([&] { return board().Get<bool>("BearTrapNear"); }, 2.5f))
        << "the vent room's two traps lie within 3 m";
    EXPECT_GT(board().Get<int>("SpawnedBearTraps"), 0);
}

} // namespace
} // namespace nh::test
