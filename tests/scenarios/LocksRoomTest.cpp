/*
 * Solves the pieces of the locks room by key and mouse: the picked cabinet lock, the shelf puzzle,
 * the keypad, the combination box and the clock. Each test calls Enter first, then turns to a
 * piece, checks through Aimed that the interaction system sees the expected object, and only then
 * presses E. Solving shows as a child object or door switched on or off, and the player's mode
 * tells whether control has gone to the puzzle and come back. The solutions are written into the
 * tests, so they must change together with the house.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/base/Mathf.h"
#include "engine/graph/GraphOwner.h"
#include "engine/render/Camera.h"
#include "interactables/CombinationLock.h"
#include "interactables/KeypadLock.h"
#include "interactables/PickLock.h"
#include "interactables/StateInteractable.h"
#include "player/FirstPersonController.h"
#include "player/InteractionSystem.h"
#include "player/Inventory.h"
#include "player/PlayerStates.h"
#include "tests/scenarios/HouseScenario.h"

namespace nh::test {
namespace {

using OrsolinClone::CombinationLock;
using OrsolinClone::KeypadLock;
using OrsolinClone::LockpickItem;
using OrsolinClone::PickLock;

// The locks room north of the bedroom, played with keys on the shipped maps: the player is stood in
// front of each piece, aims at it, and uses it as a person at the keyboard would.
class LocksRoomTest : public HouseScenario {
protected:
    void Enter() {
        LoadHouse();
        Play(0.5f);
        player = GameObject::Find("Player");
        ASSERT_NE(player, nullptr);
        body = player->GetComponent<OrsolinClone::FirstPersonController>();
        look = player->GetComponent<OrsolinClone::InteractionSystem>();
        states = player->GetComponent<OrsolinClone::PlayerStates>();
        ASSERT_TRUE(body && look && states);
    }
    // Stands the player `distance` metres in front of `target` (on the floor, on the side of `from`) and
    // turns the view onto it.
    void Face(const Vector3& target, const Vector3& from) { StandFacing(*player, *body, target, from); }
    // Stands on the side of the piece that faces the room's centre, so a piece at z = 15 is
    // approached from smaller z. The name is printed on failure because callers run this in loops.
    void FaceObject(const char* name) {
        GameObject* target = GameObject::Find(name);
        ASSERT_NE(target, nullptr) << name;
        Face(target->transform().position(), RoomCentre());
    }
    static Vector3 RoomCentre() { return {0, 0, 12}; }
    OrsolinClone::Interactable* Aimed() { return look->currentlyLookingAt.Get(); }

    GameObject* player = nullptr;
    OrsolinClone::FirstPersonController* body = nullptr;
    OrsolinClone::InteractionSystem* look = nullptr;
    OrsolinClone::PlayerStates* states = nullptr;
};

TEST_F(LocksRoomTest, ThePicksLyingAboutArePickedUpAndTheCabinetLockIsPicked) {
    Enter();
    for (const char* pick : {"LockPick0", "LockPick1"}) {
        FaceObject(pick);
        ASSERT_NE(Aimed(), nullptr) << pick;
        Press("E");
        Play(0.5f);
    }
    // The count is a static shared by all lockpicks, so 2 is right only when the test starts from
    // zero.
    EXPECT_EQ(LockpickItem::lockpickCount, 2);

    GameObject* cabinet = GameObject::Find("PickLockCabinet");
    ASSERT_NE(cabinet, nullptr);
    PickLock* lock = GameObject::Find("PadLock")->GetComponent<PickLock>();
    ASSERT_NE(lock, nullptr);
    Face(GameObject::Find("PadLock")->transform().position(), RoomCentre());
    // The view is aimed at the padlock, but what answers is the cabinet's own interactable.
    // Pressing E there is what starts the PickLock on the padlock.
    ASSERT_EQ(Aimed(), cabinet->GetComponent<OrsolinClone::StateInteractable>());
    Press("E");
    EXPECT_TRUE(lock->lockpicking);
    EXPECT_EQ(states->StateCheck(), OrsolinClone::PlayerMode::LockPick);
    EXPECT_TRUE(lock->uiCanvas.Get()->activeInHierarchy()) << "the close-up view is shown";
    Play(0.6f);

    // Sweep the pick with the mouse until the cylinder gives, then force it open with D.
    const Vector3 standing = player->transform().position();
    // Fixes the angle the pick has to find, so that the run does not depend on what the lock held
    // before.
    lock->solveAngle = 200;
    keys().KeyDown("D");
    // D stays down throughout, while the mouse moves the pick 4 pixels a frame only as long as its
    // roll is outside the free zone. Once inside, the pick is left still and D does the rest. The
    // 600 frames are a limit, so a lock that never gives fails the check below instead of hanging
    // the test.
    for (int frame = 0; frame < 600 && lock->lockpicking; ++frame) {
        const float roll = lock->lockpick.Get()->localEulerAngles().z;
        if (!lock->InFreeZone(roll)) keys().MouseMotion({4, 0});
        Step(Frame);
    }
    keys().KeyUp("D");
    EXPECT_FALSE(lock->lockpicking);
    EXPECT_FALSE(Child(cabinet, "CabinetDoor")->activeSelf()) << "the cabinet door opened";
    EXPECT_NEAR((player->transform().position() - standing).magnitude(), 0, 0.05f)
        << "the player stays put while picking";
    // The close-up view and the player's mode are checked 0.7 s after the lock gives, not in the
    // same frame as the door.
    Play(0.7f);
    EXPECT_EQ(states->StateCheck(), OrsolinClone::PlayerMode::Normal);
    EXPECT_FALSE(lock->uiCanvas.Get()->activeInHierarchy());
}

TEST_F(LocksRoomTest, PlacingTheThreeThingsOnTheShelfOpensTheHiddenDoor) {
    Enter();
    GameObject* shelf = GameObject::Find("PuzzleShelf");
    ASSERT_NE(shelf, nullptr);
    GameObject* door = GameObject::Find("HiddenDoor");
    ASSERT_NE(door, nullptr);
    auto* inventory = player->GetComponent<OrsolinClone::Inventory>();
    // The three rounds depend on each other: an item must leave the hand on the shelf before the
    // next is fetched, which is why the hand is checked full before placing and empty after it.
    // The door is examined once all three are down.
    for (const char* item : {"ShelfCandle", "ShelfSkull", "ShelfBell"}) {
        SCOPED_TRACE(item);
        FaceObject(item);
        ASSERT_NE(Aimed(), nullptr);
        Press("E");
        Play(1.5f);
        ASSERT_NE(inventory->EquippedItem.Get(), nullptr);
        // Aims 1.05 m above the shelf's origin, since its position alone is not the point to look
        // at.
        Face(shelf->transform().position() + Vector3{0, 1.05f, 0}, RoomCentre());
        ASSERT_EQ(Aimed(), shelf->GetComponent<OrsolinClone::Interactable>());
        Press("E");
        Play(1.0f);
        EXPECT_EQ(inventory->EquippedItem.Get(), nullptr);
    }
    EXPECT_FALSE(door->activeSelf());
    EXPECT_TRUE(log.Contains("The hidden door opens"));
    GameObject* candle = GameObject::Find("ShelfCandle");
    // The candle was placed first, so finding it under the shelf at the end shows that it became
    // the shelf's child and stayed there.
    EXPECT_EQ(&candle->transform().parent()->gameObject(), shelf);
}

TEST_F(LocksRoomTest, TheKeypadCodeOpensTheDrawerAndTheCombinationOpensTheBox) {
    Enter();
    // The digits are pressed in this order, and the view is set anew for each, even for the second
    // 4. Checking the aim before each press makes a miss name its key instead of appearing later
    // as a drawer that stays shut.
    for (int digit : {2, 1, 4, 4}) {
        std::string key = "KeypadKey" + std::to_string(digit);
        FaceObject(key.c_str());
        ASSERT_EQ(Aimed(), GameObject::Find(key)->GetComponent<OrsolinClone::Interactable>()) << key;
        Press("E");
        Play(0.3f);
    }
    GameObject* drawer = GameObject::Find("KeypadDrawer");
    EXPECT_FALSE(Child(drawer, "DrawerFront")->activeSelf());
    EXPECT_TRUE(Child(drawer, "DrawerLockPick")->activeSelf());

    GameObject* box = GameObject::Find("CombinationLockBox");
    CombinationLock* lock = box->GetComponent<CombinationLock>();
    FaceObject("CombinationLockBox");
    ASSERT_EQ(Aimed(), box->GetComponent<OrsolinClone::Interactable>());
    Press("E");
    EXPECT_TRUE(lock->puzzleOn);
    EXPECT_EQ(states->StateCheck(), OrsolinClone::PlayerMode::MousePuzzle);
    Press("Escape"); // the lock's graph lets the player step back
    EXPECT_FALSE(lock->puzzleOn);
    EXPECT_EQ(states->StateCheck(), OrsolinClone::PlayerMode::Normal);
    Play(0.3f);
    // The player has not moved since stepping back, so E opens the same lock again without facing
    // it anew.
    Press("E");
    ASSERT_TRUE(lock->puzzleOn);
    // The cursor is free in the puzzle: each wheel is clicked with the mouse.
    const int turns[] = {3, 1, 4};
    for (int wheel = 0; wheel < 3; ++wheel)
        for (int i = 0; i < turns[wheel]; ++i) {
            // The wheel's place on screen is worked out from the camera for each click, so the
            // test holds no pixel positions that a changed view would spoil.
            const Vector3 screen =
                Camera::main()->WorldToScreenPoint(lock->cylinder[size_t(wheel)].Get()->transform().position());
            keys().MouseMove({screen.x, screen.y});
            keys().MouseButton(0, true);
            // A frame runs between press and release so that the game sees the button down. The
            // 0.3 s after it separates one click from the next.
            Step(Frame);
            keys().MouseButton(0, false);
            Play(0.3f);
        }
    // One click adds one to a wheel: 3, 1 and 4 clicks, eight in all, leave the wheels at 3, 1 and
    // 4.
    for (int wheel = 0; wheel < 3; ++wheel) EXPECT_EQ(lock->cylinder[size_t(wheel)].Get()->Number, turns[wheel]);
    // No key was pressed after the last click, so the lock must have closed the puzzle and handed
    // back control by itself.
    EXPECT_FALSE(lock->puzzleOn);
    EXPECT_FALSE(Child(box, "BoxLid")->activeSelf());
    EXPECT_EQ(states->StateCheck(), OrsolinClone::PlayerMode::Normal);
}

TEST_F(LocksRoomTest, TurningTheClockToHalfPastFourOpensItsLittleDoor) {
    Enter();
    GameObject* clock = GameObject::Find("WallClock");
    ASSERT_NE(clock, nullptr);
    FaceObject("WallClock");
    ASSERT_EQ(Aimed(), clock->GetComponent<OrsolinClone::Interactable>());
    const Vector3 standing = player->transform().position();
    Press("E");
    EXPECT_EQ(states->StateCheck(), OrsolinClone::PlayerMode::ItemCutscene);
    keys().KeyDown("D"); // 50 clock minutes a second: 4:30 is 5.4 s away
    int frames = 0;
    // Stops at the frame in which the door vanishes, so the frame count measures how long the
    // hands took. The limit of 300 keeps a door that stays shut from looping for ever.
    while (Child(clock, "ClockDoor")->activeSelf() && frames < 300) {
        Step(Frame);
        ++frames;
    }
    keys().KeyUp("D");
    EXPECT_FALSE(Child(clock, "ClockDoor")->activeSelf());
    // At 50 clock minutes a second, 5.4 s is 270 minutes, or four and a half hours from twelve.
    // The margin of 0.3 s allows 15 clock minutes either way.
    EXPECT_NEAR(float(frames) * Frame, 5.4f, 0.3f);
    EXPECT_TRUE(log.Contains("The clock strikes half past four"));
    EXPECT_EQ(states->StateCheck(), OrsolinClone::PlayerMode::Normal);
    EXPECT_NEAR((player->transform().position() - standing).magnitude(), 0, 0.05f) << "D turned the hands only";
    Play(0.5f);
    GameObject* minutes = Child(clock, "MinuteHand");
    ASSERT_NE(minutes, nullptr);
    // Half past puts the minute hand at 180 degrees. DeltaAngle takes the short way round, so a
    // hand stored as -180 passes as well.
    EXPECT_NEAR(std::fabs(Mathf::DeltaAngle(minutes->transform().localEulerAngles().z, 180)), 0, 0.01f);
}

} // namespace
} // namespace nh::test
