/*
 * Plays two of the house's puzzles, a combination lock and an alarm clock, through injected
 * joystick values alone. Each test calls Enter, aims the player with StandFacing and then uses the
 * right trigger to act on what is in view. The lock is followed wheel by wheel until it closes
 * itself and opens the box. The clock is followed up to the entry its menu selects first.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"
#include "interactables/AlarmClockSet.h"
#include "interactables/CombinationLock.h"
#include "interactables/Interactable.h"
#include "player/FirstPersonController.h"
#include "player/InteractionSystem.h"
#include "player/PlayerStates.h"
#include "tests/scenarios/HouseScenario.h"
#include "tests/scenarios/PadCursor.h"

namespace nh::test {
namespace {

using OrsolinClone::CombinationLock;
using OrsolinClone::PlayerMode;

// The house played with a gamepad alone.
class GamepadPuzzleInHouseTest : public HouseScenario {
protected:
    // Connects the pad once the house is loaded and plays half a second, about 15 frames, before
    // looking up the player. The three pointers below are null until this has run, so each test
    // calls it first.
    void Enter() {
        LoadHouse();
        keys().ConnectJoystick(0);
        Play(0.5f);
        player = GameObject::Find("Player");
        ASSERT_NE(player, nullptr);
        body = player->GetComponent<OrsolinClone::FirstPersonController>();
        states = player->GetComponent<OrsolinClone::PlayerStates>();
        ASSERT_TRUE(body && states);
    }
    // A pad button held for one frame and let go the next.
    void PadPress(const char* element) {
        // The value is set before the step so that this frame reads the button as down. The second
        // step gives the release a frame of its own, so two calls in a row are two presses and not
        // one long hold.
        keys().JoystickElement(0, element, 1);
        Step(Frame);
        keys().JoystickElement(0, element, 0);
        Step(Frame);
    }
    GameObject* player = nullptr;
    OrsolinClone::FirstPersonController* body = nullptr;
    OrsolinClone::PlayerStates* states = nullptr;
};

TEST_F(GamepadPuzzleInHouseTest, TheCombinationLockIsSolvedWithThePadsOwnWheelSelectionAndNoCursor) {
    Enter();
    GameObject* box = GameObject::Find("CombinationLockBox");
    ASSERT_NE(box, nullptr);
    auto* lock = box->GetComponent<CombinationLock>();
    // The last point only gives the side to stand on: the player ends 1.1 m from the box towards
    // it, at floor height.
    StandFacing(*player, *body, box->transform().position(), {0, 0, 12});
    // Checked before the trigger is pulled, so that a bad aim is told apart from a lock that does
    // not open.
    ASSERT_EQ(player->GetComponent<OrsolinClone::InteractionSystem>()->currentlyLookingAt.Get(),
              box->GetComponent<OrsolinClone::Interactable>());
    PadPress("Right Trigger");
    ASSERT_TRUE(lock->puzzleOn);
    EXPECT_EQ(states->StateCheck(), PlayerMode::MousePuzzle);
    // The lock steps through its wheels with the stick itself: a pad cursor over it would turn a
    // wheel twice for each press.
    EXPECT_EQ(PadCursor::Of(*player), nullptr);
    Play(0.3f);

    const int turns[] = {3, 1, 4};
    for (int wheel = 0; wheel < 3; ++wheel) {
        // The first wheel is already selected when the lock opens, so the stick moves only before
        // the second and third. It is centred again after one frame to make a single step.
        if (wheel > 0) {
            keys().JoystickElement(0, "Left Stick Y", -1); // down to the next wheel
            Step(Frame);
            keys().JoystickElement(0, "Left Stick Y", 0);
            Play(0.3f);
        }
        ASSERT_EQ(lock->selectedCylinder.Get(), lock->cylinder[size_t(wheel)].Get()) << wheel;
        // The loop also ends when the puzzle closes, so no press of A reaches the game after the
        // lock is solved.
        for (int i = 0; i < turns[wheel] && lock->puzzleOn; ++i) {
            PadPress("A");
            Play(0.3f);
        }
    }
    // Each number must equal the presses its wheel was given: 3, 1 and 4.
    for (int wheel = 0; wheel < 3; ++wheel) EXPECT_EQ(lock->cylinder[size_t(wheel)].Get()->Number, turns[wheel]);
    EXPECT_FALSE(lock->puzzleOn);
    EXPECT_FALSE(Child(box, "BoxLid")->activeSelf());
    EXPECT_EQ(states->StateCheck(), PlayerMode::Normal);
}

TEST_F(GamepadPuzzleInHouseTest, TheAlarmClocksMenuOpensOnItsSetButtonOrItsBackUp) {
    Enter();
    GameObject* clock = GameObject::Find("AlarmClock");
    ASSERT_NE(clock, nullptr);
    auto* alarmClock = Child(clock, "ClockWork")->GetComponent<AlarmClockSet>();
    ASSERT_NE(alarmClock, nullptr);
    StandFacing(*player, *body, clock->transform().position(), {7.8f, 0, -7.2f});
    PadPress("Right Trigger"); // picked up
    Play(1.0f);
    PadPress("Right Trigger"); // used in hand: its menu
    ASSERT_TRUE(alarmClock->menuShown());
    GameObject* selected = EventSystem::Of(world()).currentSelectedGameObject();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->name(), "AlarmSet");

    // Without its Set button the menu starts on its back-up, putting the clock down.
    alarmClock->CloseAlarmMenu();
    // Hidden while the menu is closed, so that the next opening has to choose its selection
    // without it.
    Child(alarmClock->setAlarmMenu.Get(), "AlarmSet")->SetActive(false);
    alarmClock->OpenAlarmMenu();
    selected = EventSystem::Of(world()).currentSelectedGameObject();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->name(), "AlarmPutDown");
}

} // namespace
} // namespace nh::test
