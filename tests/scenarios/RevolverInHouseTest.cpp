/*
 * Plays the revolver from pick-up through firing to reloading, by feeding keys, mouse, pad and
 * touches to the input and reading the state of the gun, the player and the target. EnterHouse
 * fills the fixture's pointers and has to run before the other helpers. The three reload tests
 * share one start, with two spent chambers and two rounds in reserve, and then do the same job
 * with different devices. Pointer positions come from projecting the gun's parts through the main
 * camera, so they hold only while the gun and the view stay still.
 */
#include <cmath>

#include "characters/Health.h"
#include "core/hub/Message.h"
#include "core/input/ControllerState.h"
#include "core/input/MobileController.h"
#include "engine/base/Mathf.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiSystem.h"
#include "interactables/RevolverInteractable.h"
#include "interactables/RevolverReloadView.h"
#include "player/FirstPersonController.h"
#include "player/Inventory.h"
#include "player/PlayerStates.h"
#include "tests/scenarios/HouseScenario.h"
#include "tests/scenarios/PadCursor.h"
#include <gtest/gtest.h>

namespace nh::test {
namespace {

using OrsolinClone::BulletGrab;
using OrsolinClone::BulletSlot;
using OrsolinClone::bulletState;
using OrsolinClone::FirstPersonController;
using OrsolinClone::InteractableBullet;
using OrsolinClone::Inventory;
using OrsolinClone::PlayerMode;
using OrsolinClone::PlayerStates;

// A file-wide counter, because the handler is a plain function and can't capture a test's local
// variable. It outlives a test, so the test that uses it sets it to zero first.
int alarms = 0;
void CountAlarm(Transform* const&) { ++alarms; }

// The revolver on the kitchen's range table, played with the keys and the mouse as a player would.
class RevolverInHouseTest : public HouseScenario {
protected:
    // Each pointer is found anew from the loaded scene and belongs to it, not to the fixture. The
    // half second lets the scene settle before any object is used.
    void EnterHouse() {
        LoadHouse();
        Play(0.5f);
        player = GameObject::Find("Player");
        ASSERT_NE(player, nullptr);
        body = player->GetComponent<FirstPersonController>();
        inventory = player->GetComponent<Inventory>();
        modes = player->GetComponent<PlayerStates>();
        GameObject* gunObject = GameObject::Find("Revolver");
        ASSERT_NE(gunObject, nullptr);
        gun = gunObject->GetComponent<RevolverInteractable>();
        ASSERT_TRUE(body && inventory && modes && gun);
    }

    // The head is the main camera's parent. Pitch is turned on it, while yaw is turned on the
    // player.
    Transform& Head() { return *Camera::main()->transform().parent(); }

    // Stands the player at `feet` and turns the body and the head so that the view goes through `point`.
    void StandAndFace(Vector3 feet, Vector3 point) {
        player->transform().SetPosition(feet);
        // Moving the transform by hand does not by itself tell physics, so the new place is passed
        // on before anything is aimed or cast from it.
        Physics::SyncTransforms();
        const Vector3 eye = Head().position();
        const Vector3 to = point - eye;
        // Yaw is measured from the z axis, and pitch is negated so that looking down is positive.
        // For a point 1 right, 1 below and 1 ahead of the eye, yaw is atan2(1, 1) = 45 degrees and
        // pitch is about 35 degrees.
        const float yaw = std::atan2(to.x, to.z) * Mathf::Rad2Deg;
        const float pitch = -std::atan2(to.y, std::sqrt(to.x * to.x + to.z * to.z)) * Mathf::Rad2Deg;
        // The mouse look keeps its own target rotations. They are set to the same angles as the
        // transforms below, so that the two agree when the controller next runs.
        body->mouseLook.characterTargetRot = Quaternion::Euler(0, yaw, 0);
        body->mouseLook.cameraTargetRot = Quaternion::Euler(pitch, 0, 0);
        player->transform().SetRotation(Quaternion::Euler(0, yaw, 0));
        Head().SetLocalRotation(Quaternion::Euler(pitch, 0, 0));
    }

    void PickUpTheRevolver() {
        // Aims at the middle of the collider, not at the object's origin, which need not lie
        // inside the shape that the view has to hit.
        const Vector3 lying = gun->collider->bounds().center;
        StandAndFace({lying.x - 0.1f, 0.05f, lying.z + 0.9f}, lying);
        PlayFrames(2);
        Press("E");
        Play(1.0f);
        ASSERT_EQ(inventory->EquippedItem.Get(), gun) << "the revolver is in hand";
    }

    // Press and release are each given a frame of their own, so the game sees the button down for
    // one step before it goes up.
    void Click(int button, Vector2 at) {
        keys().MouseMove(at);
        keys().MouseButton(button, true);
        Step(Frame);
        keys().MouseButton(button, false);
        Step(Frame);
    }

    static Vector2 Centre() {
        const Camera* camera = Camera::main();
        return {float(camera->pixelWidth()) / 2, float(camera->pixelHeight()) / 2};
    }

    // Drops the depth and keeps the pixel position. The result is true for this frame only, so
    // callers ask again once the gun or the camera has moved.
    Vector2 ScreenOf(const Transform& t) {
        const Vector3 s = Camera::main()->WorldToScreenPoint(t.position());
        return {s.x, s.y};
    }

    // Holds the button down at `from`, moves to `to` over `frames` frames, holds for `holdSeconds`, releases.
    void Drag(Vector2 from, Vector2 to, int frames, float holdSeconds) {
        keys().MouseMove(from);
        keys().MouseButton(0, true);
        Step(Frame);
        // Counting from 1 makes the last step land exactly on the end point. A drag of -60 over 3
        // frames passes -20, -40 and -60.
        for (int i = 1; i <= frames; ++i) {
            keys().MouseMove(from + (to - from) * (float(i) / float(frames)));
            Step(Frame);
        }
        Play(holdSeconds);
        keys().MouseButton(0, false);
        Step(Frame);
    }

    // The same onto a piece of the view: the gun still settles from its last shot's sway while the pointer
    // moves, so the pointer follows where the piece is drawn now, and stays on it until the release.
    void DragOnto(Vector2 from, const Transform& to, int frames, float holdSeconds) {
        keys().MouseMove(from);
        keys().MouseButton(0, true);
        Step(Frame);
        for (int i = 1; i <= frames; ++i) {
            // The end point is projected again at each step while the start stays fixed, so the
            // path bends towards the piece and the last step reaches where it was just drawn.
            keys().MouseMove(from + (ScreenOf(to) - from) * (float(i) / float(frames)));
            Step(Frame);
        }
        // Each frame of the hold moves the pointer back onto the piece, which a plain Play would
        // not do.
        for (float held = 0; held < holdSeconds; held += Frame) {
            keys().MouseMove(ScreenOf(to));
            Step(Frame);
        }
        keys().MouseButton(0, false);
        Step(Frame);
    }

    // The finger stays down for two frames and the lift gets two more, so both ends of the touch
    // are processed before the caller reads the result.
    void Tap(int finger, Vector2 at) {
        keys().TouchDown(finger, at);
        PlayFrames(2);
        keys().TouchUp(finger, at);
        PlayFrames(2);
    }
    // The touch version of Drag. The caller picks the finger number, and the same number must go
    // through down, move and up for them to count as one touch.
    void TouchDrag(int finger, Vector2 from, Vector2 to, int frames, float holdSeconds) {
        keys().TouchDown(finger, from);
        Step(Frame);
        for (int i = 1; i <= frames; ++i) {
            keys().TouchMove(finger, from + (to - from) * (float(i) / float(frames)));
            Step(Frame);
        }
        Play(holdSeconds);
        keys().TouchUp(finger, to);
        PlayFrames(2);
    }

    // Two bullets picked up, the revolver in hand and two rounds fired at the kitchen's north wall.
    void TwoChambersSpentTwoRoundsInReserve() {
        EnterHouse();
        // The loose bullets are taken by calling Interact directly, since walking to them is not
        // what these tests are about. They go to the reserve count and not into the cylinder.
        for (const char* name : {"RevolverBullet0", "RevolverBullet1"}) {
            GameObject* loose = GameObject::Find(name);
            ASSERT_NE(loose, nullptr) << name;
            loose->GetComponent<InteractableBullet>()->Interact();
        }
        EXPECT_EQ(RevolverInteractable::Bullets, 2);
        PickUpTheRevolver();
        const Vector3 feet = player->transform().position();
        // Turns on the spot where the revolver was picked up. Only x is taken from the feet, so
        // the shot goes straight along z at a height of 1.4.
        StandAndFace(feet, {feet.x, 1.4f, 3}); // the kitchen's north wall
        PlayFrames(2);
        for (int round = 0; round < 2; ++round) {
            Click(0, Centre());
            // Waits out the shot before the next click, so that each click fires a round of its
            // own.
            Play(1.2f);
        }
        // The cylinder fires from chamber 0 upwards, so the two spent cases lie in 0 and 1 and
        // chambers 2 to 5 are still loaded. The reload tests rely on this.
        ASSERT_EQ(Chamber(0).state, bulletState::Stale);
        ASSERT_EQ(Chamber(1).state, bulletState::Stale);
    }

    // Chamber and Spare return references into the gun's own slots, so a later call reads the live
    // state. The index must be within the slot list.
    BulletSlot& Chamber(int i) { return *gun->reloadSlots[size_t(i)].Get(); }
    BulletGrab& Spare(int i) { return *gun->bulletSlotsUI[size_t(i)].Get(); }

    // Null until EnterHouse has run.
    GameObject* player = nullptr;
    FirstPersonController* body = nullptr;
    Inventory* inventory = nullptr;
    PlayerStates* modes = nullptr;
    RevolverInteractable* gun = nullptr;
};

TEST_F(RevolverInHouseTest, SixAimedRoundsFellTheTrainingTargetWhichDiesOnceAndEveryShotRaisesTheAlarm) {
    EnterHouse();
    PickUpTheRevolver();
    GameObject* target = GameObject::Find("TrainingTarget");
    ASSERT_NE(target, nullptr);
    auto* health = target->GetComponent<Humanoid::Health>();
    ASSERT_NE(health, nullptr);
    int deaths = 0;
    // The listener holds a reference to the local counter, so deaths are counted as they happen
    // and a second one would show as 2.
    health->OnDeathEvent.AddListener([&] { ++deaths; });
    const float full = health->GetCurrentHealth();
    alarms = 0;
    Message::AlarmAlertEvent.Add(&CountAlarm);

    GameObject* torso = GameObject::Find("TargetTorso");
    ASSERT_NE(torso, nullptr);
    const Vector3 chest = torso->transform().position();
    StandAndFace({chest.x - 1.4f, 0.05f, chest.z + 0.85f}, chest); // on the floor beside the pool
    PlayFrames(2);
    // One press and release is enough: the sights are still up after 0.6 seconds with the button
    // no longer held.
    Click(1, Centre()); // "Zoom": the sights come up
    Play(0.6f);
    ASSERT_TRUE(gun->isAiming);
    EXPECT_EQ(modes->StateCheck(), PlayerMode::AimDownSights);

    std::vector<float> healthAfter;
    for (int round = 0; round < 6; ++round) {
        // The click ends one frame after the release, so the flash is checked while it is still
        // lit, and again after 1.2 seconds when it must be gone.
        Click(0, Centre());
        EXPECT_TRUE(gun->muzzleFlash->activeSelf()) << "round " << round;
        Play(1.2f);
        EXPECT_FALSE(gun->muzzleFlash->activeSelf());
        healthAfter.push_back(health->GetCurrentHealth());
    }
    Message::AlarmAlertEvent.Remove(&CountAlarm);

    EXPECT_FLOAT_EQ(healthAfter[0], full - 100) << "the first round hurts";
    EXPECT_LT(healthAfter[1], healthAfter[0]);
    EXPECT_LE(healthAfter[2], 0.0f) << "the third round fells it";
    EXPECT_EQ(deaths, 1) << "rounds four to six pass the fallen figure";
    EXPECT_EQ(alarms, 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Chamber(i).state, bulletState::Stale) << i;
    // Six shots move the index from 0 through 5 and back to 0.
    EXPECT_EQ(gun->currentBullet, 0) << "the cylinder came round";
    EXPECT_NE(GameObject::Find("BulletHole(Clone)"), nullptr) << "the rounds past the target marked the wall";

    Click(0, Centre());
    Play(0.5f);
    EXPECT_EQ(alarms, 6) << "an empty cylinder only clicks";
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << (log.lines().empty() ? "" : log.lines().back().text);
}

TEST_F(RevolverInHouseTest, TwoRoundsAreLoadedByHandInTheReloadView) {
    TwoChambersSpentTwoRoundsInReserve();

    Press("R");
    Play(0.6f);
    ASSERT_TRUE(gun->isReloading);
    EXPECT_EQ(modes->StateCheck(), PlayerMode::GunReload);

    // Swing the cylinder out: press on it and hold the pointer to the left of the press.
    const Vector2 cylinder = ScreenOf(gun->cylinderGrab->transform());
    // Only the offset from the press matters here: 60 pixels to the left, reached in 3 frames,
    // then held for half a second while the cylinder swings.
    Drag(cylinder, cylinder + Vector2{-60, 0}, 3, 0.5f);
    ASSERT_TRUE(gun->cylinderOut);
    EXPECT_TRUE(gun->bulletUI->activeSelf());
    EXPECT_TRUE(Spare(0).gameObject().activeSelf());
    EXPECT_TRUE(Spare(1).gameObject().activeSelf());
    EXPECT_FALSE(Spare(2).gameObject().activeSelf()) << "two rounds in reserve, two spare bullets shown";
    EXPECT_EQ(gun->bulletCount->GetText(), "BULLETS: 2");

    // Each chamber is projected just before its click, because the view may have moved during the
    // 1.1 seconds the previous case took to come out.
    for (int i : {0, 1}) {
        Click(0, ScreenOf(Chamber(i).transform()));
        EXPECT_EQ(Chamber(i).state, bulletState::Stale) << "the case is still coming out";
        Play(1.1f);
        EXPECT_EQ(Chamber(i).state, bulletState::Empty) << i;
    }

    for (int i : {0, 1}) {
        // Both passes drag from Spare(0): the remaining rounds are shown from the first slot on,
        // so after one is loaded the last one is still there.
        DragOnto(ScreenOf(Spare(0).transform()), Chamber(i).transform(), 8, 0.3f);
        Play(0.2f);
        EXPECT_EQ(Chamber(i).state, bulletState::Full) << i;
        // The reserve falls with each load, to 1 after the first pass and 0 after the second.
        EXPECT_EQ(RevolverInteractable::Bullets, 1 - i);
    }
    EXPECT_FALSE(Spare(0).gameObject().activeSelf()) << "no round left to show";
    EXPECT_EQ(gun->bulletCount->GetText(), "BULLETS: 0");
    // These chambers were never fired, so they must have come through the reload unchanged.
    for (int i = 2; i < 6; ++i) EXPECT_EQ(Chamber(i).state, bulletState::Full) << i;

    // Swing it back in (the pointer right of the press) and close the view.
    const Vector2 out = ScreenOf(gun->cylinderGrab->transform());
    // The grab was projected again just above, since it moved with the cylinder when that swung
    // out.
    Drag(out, out + Vector2{60, 0}, 3, 0.5f);
    EXPECT_FALSE(gun->cylinderOut);
    Press("R");
    Play(0.6f);
    EXPECT_FALSE(gun->isReloading);
    EXPECT_EQ(modes->StateCheck(), PlayerMode::Normal);
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << (log.lines().empty() ? "" : log.lines().back().text);
}

TEST_F(RevolverInHouseTest, TwoRoundsAreLoadedWithThePadsCursorInTheReloadView) {
    TwoChambersSpentTwoRoundsInReserve();
    keys().ConnectJoystick(0);
    // The pad helper gets the fixture's own step as a callback, so its presses and steering
    // advance the same world by the same frame time.
    PadCursor pad{keys(), [this] { Step(Frame); }};
    pad.Press("X");
    Play(0.6f);
    ASSERT_TRUE(gun->isReloading);
    // The cursor is looked up only now, because it exists only while the reload view is open. The
    // end of the test checks that the lookup then gives null.
    pad.cursor = PadCursor::Of(*player);
    ASSERT_NE(pad.cursor, nullptr) << "the reload view shows the pad's cursor";
    EXPECT_TRUE(pad.cursor->isController);
    EXPECT_FALSE(InputSystem::Of(world()).cursorVisible()) << "the system cursor is hidden";

    // Swing the cylinder out: press on it and push the pointer left while holding.
    ASSERT_TRUE(pad.SteerTo([&] { return ScreenOf(gun->cylinderGrab->transform()); }));
    // The button is held across the stick's movement, which makes it a drag. The stick returns to
    // zero before the wait so that the pointer stops while the button stays down.
    pad.Hold("A", true);
    Step(Frame);
    keys().JoystickElement(0, "Left Stick X", -1);
    PlayFrames(4);
    keys().JoystickElement(0, "Left Stick X", 0);
    Play(0.5f);
    pad.Hold("A", false);
    Step(Frame);
    ASSERT_TRUE(gun->cylinderOut);
    Play(1.0f); // the gun settles from the last shot's sway

    for (int i : {0, 1}) {
        // The rounds of neighbouring chambers overlap on screen: a person nudges the pointer outwards, away
        // from the cylinder's axis, until the chamber itself is under it.
        for (float nudge = 0; nudge < 12 && pad.cursor->target.Get() != &Chamber(i); nudge += 3)
            pad.SteerTo([&] {
                // Recomputed on each call, so the target follows the gun. The nudges tried are 0,
                // 3, 6 and 9 pixels along the line from the grab through the chamber, and the loop
                // ends early once the cursor reports the right chamber.
                const Vector2 chamber = ScreenOf(Chamber(i).transform());
                const Vector2 outwards = chamber - ScreenOf(gun->cylinderGrab->transform());
                return chamber + outwards.normalized() * nudge;
            });
        ASSERT_EQ(pad.cursor->target.Get(), &Chamber(i)) << i;
        pad.Press("A");
        Play(1.1f);
        EXPECT_EQ(Chamber(i).state, bulletState::Empty) << i;
    }
    for (int i : {0, 1}) {
        ASSERT_TRUE(pad.SteerTo([&] { return ScreenOf(Spare(0).transform()); })) << i;
        pad.Hold("A", true);
        Step(Frame);
        // Steering takes frames of its own with the button still held, so the round is carried
        // along and is let go only after the pause below.
        EXPECT_TRUE(pad.SteerTo([&] { return ScreenOf(Chamber(i).transform()); })) << i;
        Play(0.3f);
        pad.Hold("A", false);
        Play(0.2f);
        // The round loads into the first empty chamber it is dragged over, which may be the other one.
        EXPECT_EQ(RevolverInteractable::Bullets, 1 - i);
    }
    // Checked after both loads and over all six, since the order in which the two empty chambers
    // fill is not fixed.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Chamber(i).state, bulletState::Full) << i;

    // The loaded rounds now sit in front of the swung-out cylinder: a person moves the pointer around its
    // grab until the grab itself, not a round, is under it.
    const OrsolinClone::ClickableObject* grab = gun->cylinderGrab.Get();
    const Vector2 out = ScreenOf(gun->cylinderGrab->transform());
    ASSERT_TRUE(pad.SteerTo([&] { return out; }));
    for (int attempt = 0; attempt < 8 && pad.cursor->target.Get() != grab; ++attempt) {
        // The step is an eighth of a turn in radians, so eight attempts go once round a circle of
        // 6 pixels. Attempt 0 tries (6, 0) from the centre and attempt 2 tries (0, 6).
        const float angle = float(attempt) * 0.785398f;
        pad.SteerTo([&] { return out + Vector2{std::cos(angle), std::sin(angle)} * 6.0f; });
    }
    ASSERT_EQ(pad.cursor->target.Get(), grab) << "the pointer rests on the grab";
    pad.Hold("A", true);
    Step(Frame);
    // The mirror of the opening move: pushing right while holding the grab swings the cylinder
    // back in.
    keys().JoystickElement(0, "Left Stick X", 1);
    PlayFrames(4);
    keys().JoystickElement(0, "Left Stick X", 0);
    Play(0.5f);
    pad.Hold("A", false);
    Step(Frame);
    EXPECT_FALSE(gun->cylinderOut);
    pad.Press("X");
    Play(0.6f);
    EXPECT_FALSE(gun->isReloading);
    EXPECT_EQ(modes->StateCheck(), PlayerMode::Normal);
    EXPECT_EQ(PadCursor::Of(*player), nullptr) << "the cursor goes with the view";
}

TEST_F(RevolverInHouseTest, TheReloadViewTakesTouchesFromTheOverlaysReloadButtonOn) {
    TwoChambersSpentTwoRoundsInReserve();
    // The renderer and the interface get the same size, so that points projected by the camera and
    // the fixed touch positions below share one pixel space.
    RenderSystem::Of(world()).SetScreenSize(1280, 720);
    UiSystem::Of(world()).SetScreenSize({1280, 720});
    Tap(1, {640, 650}); // the revealing tap: the overlay shows, with the gun's buttons
    ASSERT_TRUE(MobileController::isTouchControls);
    // The button is placed from the right edge, at x = 1280 - 380 = 900.
    Tap(2, {1280 - 380, 260}); // the overlay's reload button
    Play(0.6f);
    ASSERT_TRUE(gun->isReloading);

    const Vector2 cylinder = ScreenOf(gun->cylinderGrab->transform());
    TouchDrag(3, cylinder, cylinder + Vector2{-60, 0}, 3, 0.5f);
    ASSERT_TRUE(gun->cylinderOut);
    for (int i : {0, 1}) {
        // Each touch in this test gets a finger number not used before, 4 and 5 here and 6 and 7
        // for the drags, so no touch can be taken for the continuation of an earlier one.
        Tap(4 + i, ScreenOf(Chamber(i).transform()));
        Play(1.1f);
        EXPECT_EQ(Chamber(i).state, bulletState::Empty) << i;
    }
    for (int i : {0, 1}) {
        TouchDrag(6 + i, ScreenOf(Spare(0).transform()), ScreenOf(Chamber(i).transform()), 8, 0.3f);
        EXPECT_EQ(Chamber(i).state, bulletState::Full) << i;
    }
    // Both reserve rounds are used up, which together with the two full chambers shows that each
    // drag loaded exactly one.
    EXPECT_EQ(RevolverInteractable::Bullets, 0);
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << (log.lines().empty() ? "" : log.lines().back().text);
}

} // namespace
} // namespace nh::test
