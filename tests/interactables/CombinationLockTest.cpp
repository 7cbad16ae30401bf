/*
 * Checks two locks: one with digit wheels that turn over time, and a keypad that collects typed
 * digits. A wheel announces each change, the fixture passes that on to the lock, and the lock
 * compares the digits shown with its combination. Wheels are pressed directly or through an
 * injected gamepad that goes through the real input maps. The keypad needs no time to pass and is
 * driven by plain calls.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/input/InjectedInputBackend.h"
#include "engine/input/InputConfig.h"
#include "engine/input/InputSystem.h"
#include "engine/object/GameObject.h"
#include "interactables/CombinationLock.h"
#include "interactables/KeypadLock.h"
#include "tests/support/WorldFixture.h"

namespace {

using OrsolinClone::CombinationLock;
using OrsolinClone::CombinationLockCylinder;
using OrsolinClone::KeypadLock;

// Time is stepped at 30 frames a second, so a wheel's turn of 0.2 s lasts about six frames.
constexpr float Frame = 1.0f / 30.0f;

// Euler angles come back as 0 to 360, while the wheels are described with signed angles. Anything
// above 180 is folded down, so 190 reads as -170.
float Roll(const nh::Transform& t) {
    const float roll = t.localEulerAngles().z;
    return roll > 180 ? roll - 360 : roll;
}

// A lock of three wheels showing 0, 0, 0 (turning a step in 0.2 s) on the shipped input maps.
class CombinationLockTest : public nh::test::WorldFixture {
protected:
    CombinationLockTest() {
        nh::InputConfig config;
        std::string error;
        // NH_ASSETS names the assets folder. Without it the path is relative to the working
        // directory, and a failed load is reported as a test failure.
        const char* assets = std::getenv("NH_ASSETS");
        if (!nh::InputConfig::LoadDirectory(std::string(assets ? assets : "assets") + "/input", config, error))
            ADD_FAILURE() << error;
        nh::InputSystem::Of(world()).SetConfig(std::move(config));
        nh::GameObject& root = Make("Lock");
        // The lock stays inactive until its wheels, arrow and combination are set, and wakes with
        // all of them in place.
        root.SetActive(false);
        lock = &root.AddComponent<CombinationLock>();
        for (int i = 0; i < 3; ++i) {
            nh::GameObject& wheel = Make("Wheel" + std::to_string(i), &root.transform());
            wheel.transform().SetLocalPosition({float(i) * 0.1f, 0, 0});
            // The wheel's angle has to agree with the digit 0 it starts on.
            wheel.transform().SetLocalEulerAngles({0, 0, CombinationLockCylinder::RollOf(0)});
            CombinationLockCylinder& c = wheel.AddComponent<CombinationLockCylinder>();
            c.turnDuration = 0.2f;
            // This is the link that makes a turned wheel reach the lock's check, and the tests
            // rely on it to solve the lock by turning alone.
            c.changedEvent.AddListener([this] { lock->CheckSolution(); });
            wheels.push_back(&c);
            lock->cylinder.push_back(&c);
        }
        arrow = &Make("Arrow", &root.transform());
        lock->arrow = arrow;
        // The middle digit is already right at the start, so one step of the first wheel and two
        // of the last open the lock.
        lock->combination = {1, 0, 2};
        lock->solvedEvent.AddListener([this] { ++solved; });
        root.SetActive(true);
        Step(Frame);
    }
    nh::InjectedInputBackend& keys() { return *nh::InputSystem::Of(world()).injected(); }
    void Play(float seconds) { StepSeconds(seconds, Frame); }
    void Turn(int wheel, int steps) {
        for (int i = 0; i < steps; ++i) {
            wheels[size_t(wheel)]->MouseDown({});
            // Longer than the turn of 0.2 s, because a press on a wheel that is still turning is
            // lost.
            Play(0.25f);
        }
    }

    CombinationLock* lock = nullptr;
    std::vector<CombinationLockCylinder*> wheels;
    nh::GameObject* arrow = nullptr;
    int solved = 0;
};

TEST_F(CombinationLockTest, AWheelStepsThirtySixDegreesAndNineWrapsToZeroAtMinus170) {
    Turn(0, 1);
    EXPECT_EQ(wheels[0]->Number, 1);
    EXPECT_NEAR(Roll(wheels[0]->transform()), CombinationLockCylinder::RollOf(1), 0.01f);
    Turn(0, 8);
    EXPECT_EQ(wheels[0]->Number, 9);
    // Nine steps of 36 degrees up from -170 give 154. One more gives 190, which is the same angle
    // as -170.
    EXPECT_NEAR(Roll(wheels[0]->transform()), 154, 0.01f);
    Turn(0, 1);
    EXPECT_EQ(wheels[0]->Number, 0);
    EXPECT_NEAR(Roll(wheels[0]->transform()), -170, 0.01f);
}

TEST_F(CombinationLockTest, APressWhileTheWheelTurnsIsIgnored) {
    wheels[1]->MouseDown({});
    Play(0.1f);
    EXPECT_TRUE(wheels[1]->isBusy);
    wheels[1]->MouseDown({});
    // 0.3 s after the first press its turn is over. A second press that had been queued instead of
    // dropped would still keep the wheel busy.
    Play(0.2f);
    EXPECT_FALSE(wheels[1]->isBusy);
    EXPECT_EQ(wheels[1]->Number, 1);
    EXPECT_NEAR(Roll(wheels[1]->transform()), CombinationLockCylinder::RollOf(1), 0.01f);
}

TEST_F(CombinationLockTest, TheLockOpensOnceWhenEveryWheelShowsItsDigit) {
    lock->ActivatePuzzleMode(true);
    Turn(0, 1);
    EXPECT_EQ(solved, 0);
    Turn(2, 2);
    EXPECT_EQ(solved, 1);
    EXPECT_FALSE(lock->puzzleOn);
    // Turning on after the lock has opened must not raise the event again.
    Turn(1, 1);
    EXPECT_EQ(solved, 1);
}

TEST_F(CombinationLockTest, ACombinationOfTheWrongLengthIsNeverSolvedAndIsLogged) {
    // The wheels show 0, 0, 0, so each digit that can be compared matches, and only the length can
    // make these two fail.
    for (const std::vector<int>& combination : {std::vector<int>{0, 0}, std::vector<int>{0, 0, 0, 0}}) {
        lock->combination = combination;
        lock->CheckSolution();
        EXPECT_EQ(solved, 0);
        EXPECT_TRUE(log.Contains("cannot be solved"));
    }
    // The same digits at the right length solve the lock without any wheel being turned.
    lock->combination = {0, 0, 0};
    lock->CheckSolution();
    EXPECT_EQ(solved, 1);
}

TEST_F(CombinationLockTest, InPuzzleModeThePadSelectsWheelsWithWrapAndPressesAQuarterSecondApart) {
    keys().ConnectJoystick(1);
    keys().JoystickElement(1, "Right Stick Y", 0.9f); // the pad becomes the last active controller
    Step(Frame);
    keys().JoystickElement(1, "Right Stick Y", 0);
    Step(Frame);
    lock->ActivatePuzzleMode(true);
    Step(Frame);
    EXPECT_TRUE(arrow->activeSelf());
    EXPECT_EQ(lock->idx, 0);
    // Longer than the quarter second between presses, so earlier input cannot hold up the next
    // one.
    Play(0.3f);
    keys().JoystickElement(1, "Left Stick Y", 1); // up on the first wheel: the last
    Step(Frame);
    keys().JoystickElement(1, "Left Stick Y", 0);
    Step(Frame);
    EXPECT_EQ(lock->idx, 2);
    EXPECT_EQ(lock->selectedCylinder.Get(), wheels[2]);
    EXPECT_NEAR(arrow->transform().position().x, wheels[2]->transform().position().x, 1e-4f);
    Play(0.3f);
    keys().JoystickElement(1, "A", 1);
    Play(1.0f); // held for a second: presses 0.25 s apart, each once the wheel stands again
    keys().JoystickElement(1, "A", 0);
    Step(Frame);
    // A hold of one second fits about four presses. Frame rounding and the time a wheel needs to
    // come to rest can cost one, so both 3 and 4 are accepted.
    EXPECT_GE(wheels[2]->Number, 3);
    EXPECT_LE(wheels[2]->Number, 4);
    lock->ActivatePuzzleMode(false);
    Step(Frame);
    EXPECT_FALSE(arrow->activeSelf());
}

TEST_F(CombinationLockTest, WithoutAPadTheArrowStaysHidden) {
    lock->ActivatePuzzleMode(true);
    Step(Frame);
    EXPECT_FALSE(arrow->activeSelf());
}

TEST_F(CombinationLockTest, ResetPutsTheWheelBackAtItsFirstDigit) {
    Turn(1, 3);
    wheels[1]->ResetCylinder();
    // Read without stepping time: the reset puts digit and angle back at once instead of turning
    // the wheel.
    EXPECT_EQ(wheels[1]->Number, 0);
    EXPECT_NEAR(Roll(wheels[1]->transform()), -170, 0.01f);
}

class KeypadLockTest : public nh::test::WorldFixture {};

TEST_F(KeypadLockTest, TheEntryIsJudgedAtFourKeysOrMore) {
    struct Case {
        const char* name;
        std::vector<int> keys;
        int solved;
        // The entry that remains after the last key.
        std::string left;
    };
    // From the fourth character on, every key compares the whole entry with the code. A match
    // raises the event and keeps the entry, while a mismatch clears it. So a fifth key turns the
    // solved "4719" into "47192", which is wiped, and after "1111" is wiped the code can be typed
    // afresh.
    const Case cases[] = {
        {"the code", {4, 7, 1, 9}, 1, "4719"},
        {"a wrong code fails at the fourth key", {4, 7, 1, 8}, 0, ""},
        {"three keys wait", {4, 7, 1}, 0, "471"},
        {"a fifth key after the code fails", {4, 7, 1, 9, 2}, 1, ""},
        {"two-digit keys count as two characters", {47, 19}, 1, "4719"},
        {"a wrong start then the code", {1, 1, 1, 1, 4, 7, 1, 9}, 1, "4719"},
    };
    for (const Case& c : cases) {
        nh::GameObject& object = Make("Keypad");
        KeypadLock& keypad = object.AddComponent<KeypadLock>();
        keypad.solution = "4719";
        int solved = 0;
        keypad.solvedEvent.AddListener([&solved] { ++solved; });
        for (int key : c.keys) keypad.KeyInput(key);
        EXPECT_EQ(solved, c.solved) << c.name;
        EXPECT_EQ(keypad.current, c.left) << c.name;
    }
}

} // namespace
