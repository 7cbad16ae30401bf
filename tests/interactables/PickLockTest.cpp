/*
 * Plays lockpicking attempts through success, wear, breakage, refusal and interruption by feeding
 * scripted input and stepping time at 30 frames a second. Build wires a lock by hand; a test then
 * calls StartLockPicking, waits about half a second for the pick to go in, and usually holds D to
 * force the cylinder. Results are read from the lock's state, the cylinder's roll and the solved
 * and ended counters. The pick count, saved pick health and difficulty are statics that outlive a
 * lock, so the tests that build several locks set them again for each one. The last tests cover
 * picking up a lockpick.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/hub/Message.h"
#include "core/input/MobileController.h"
#include "core/modes/DifficultyManager.h"
#include "engine/input/InjectedInputBackend.h"
#include "engine/input/InputConfig.h"
#include "engine/input/InputSystem.h"
#include "engine/object/GameObject.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Graphic.h"
#include "interactables/PickLock.h"
#include "tests/support/WorldFixture.h"

namespace {

using OrsolinClone::LockpickItem;
using OrsolinClone::PickLock;

// At 90 degrees a second one frame turns the pick or the cylinder by 3 degrees, which the
// tolerance of 4 in the touch test leaves room for.
constexpr float Frame = 1.0f / 30.0f;

// A lock with its pick, cylinder, broken pick, poses and screen, on the shipped input maps. The hidden
// angle is pinned at 120 degrees with a 10 degree zone; the pick starts at 0, far outside it.
class PickLockTest : public nh::test::WorldFixture {
protected:
    PickLockTest() {
        nh::InputConfig config;
        std::string error;
        const char* assets = std::getenv("NH_ASSETS");
        // A fatal assertion cannot be used in a constructor, so a load error is recorded as a
        // non-fatal failure and the test body still runs. Without NH_ASSETS the path is relative
        // to the working directory.
        if (!nh::InputConfig::LoadDirectory(std::string(assets ? assets : "assets") + "/input", config, error))
            ADD_FAILURE() << error;
        nh::InputSystem::Of(world()).SetConfig(std::move(config));
        LockpickItem::lockpickCount = 3;
    }

    // The root stays inactive until all references are assigned, so the lock first becomes active
    // fully wired. A test that calls this more than once must destroy the old root first, because
    // the member pointers are simply overwritten.
    void Build(DifficultyLevel difficulty = DifficultyLevel::Medium) {
        DifficultyManager::CurrentDifficulty = difficulty;
        root = &Make("Lock");
        root->SetActive(false);
        lock = &root->AddComponent<PickLock>();
        nh::GameObject& pick = Make("Pick", &root->transform());
        // The pick and the broken pick start hidden, so finding either one shown later means that
        // the lock switched it on.
        pick.SetActive(false);
        nh::GameObject& cylinder = Make("Cylinder", &root->transform());
        nh::GameObject& broken = Make("Broken", &root->transform());
        broken.SetActive(false);
        nh::GameObject& place = Make("Place", &root->transform());
        place.transform().SetLocalPosition({0, 0, 0.1f});
        nh::GameObject& reset = Make("Reset", &root->transform());
        reset.transform().SetLocalPosition({0, 0, -0.3f});
        nh::GameObject& screen = Make("Screen", &root->transform());
        failure = &Make("Failure", &screen.transform()).AddComponent<nh::Text>();
        lock->lockpick = &pick.transform();
        lock->lockCylinder = &cylinder.transform();
        lock->lockpickBroken = &broken.AddComponent<nh::Rigidbody>();
        lock->placeLockpickPt = &place.transform();
        lock->resetLockpickPt = &reset.transform();
        lock->uiCanvas = &screen;
        lock->failureUiText = failure;
        lock->lockpickCountUiText = &Make("Count", &screen.transform()).AddComponent<nh::Text>();
        lock->lockpickHealthUiText = &Make("Health", &screen.transform()).AddComponent<nh::Text>();
        lock->solveRange = 10;
        lock->pickTurnSpeed = 90;
        lock->cylinderTurnSpeed = 90;
        lock->solvedEvent.AddListener([this] { ++solved; });
        lock->endEvent.AddListener([this] { ++ended; });
        root->SetActive(true);
        Step(Frame); // Start draws the angle; pin it after
        lock->solveAngle = 120;
    }

    // A key or axis set here keeps its value over the following frames until it is released or set
    // back to 0, so one call followed by Play acts as a held input.
    nh::InjectedInputBackend& keys() { return *nh::InputSystem::Of(world()).injected(); }
    void Play(float seconds) { StepSeconds(seconds, Frame); }
    // Sets the roll directly, without spending time on turning the pick at its limited speed.
    void AimPick(float roll) { lock->lockpick.Get()->SetLocalEulerAngles({0, 0, roll}); }
    // Euler angles may come back in the range 0 to 360, so the roll is folded to lie around zero:
    // 358 becomes -2, which can then be compared with a small tolerance.
    float CylinderRoll() {
        const float roll = lock->lockCylinder.Get()->localEulerAngles().z;
        return roll > 180 ? roll - 360 : roll;
    }
    bool PickShown() { return lock->lockpick.Get()->gameObject().activeSelf(); }
    bool FailureShown() { return failure->gameObject().activeSelf(); }

public:
    // Public because test bodies live in classes derived from the fixture, and C++ does not let a
    // derived class form a pointer to a protected member through the base class name.
    void OnCollect(nh::Transform* t) { collected = t; }

protected:
    nh::Transform* collected = nullptr;
    nh::GameObject* root = nullptr;
    PickLock* lock = nullptr;
    nh::Text* failure = nullptr;
    int solved = 0;
    int ended = 0;
};

// The zone reaches less than 10 degrees to either side, with the edge itself outside: 129.9 passes
// for 120 and 130 does not. Across the wrap, 355 and 3 differ by 352 but are 8 apart the short
// way, so they match, while 355 and 6 are 11 apart and do not.
TEST_F(PickLockTest, TheFreeZoneIsMeasuredTheShortWayRoundTheDial) {
    Build();
    struct Case {
        float solve, pick;
        bool inside;
    };
    const Case cases[] = {{120, 120, true},  {120, 129.9f, true}, {120, 130, false}, {120, 110.1f, true},
                          {120, 300, false}, {355, 3, true},      {355, 6, false},   {5, 358, true},
                          {5, 350, false},   {0, 359.5f, true}};
    for (const Case& c : cases) {
        lock->solveAngle = c.solve;
        EXPECT_EQ(lock->InFreeZone(c.pick), c.inside) << "solve " << c.solve << ", pick " << c.pick;
    }
}

TEST_F(PickLockTest, ForcingTheCylinderInTheFreeZoneOpensTheLockOnceAndKeepsThePicksWear) {
    Build();
    lock->StartLockPicking();
    EXPECT_TRUE(lock->lockpicking);
    EXPECT_TRUE(PickShown());
    EXPECT_TRUE(lock->uiCanvas.Get()->activeSelf());
    Play(0.6f);
    ASSERT_TRUE(lock->picking());
    // Five degrees off the hidden 120, so inside the zone without being exact.
    AimPick(125);
    keys().KeyDown("D");
    // The turn itself needs 1 second; the extra 0.2 also shows that holding the key past the
    // opening neither raises the event again nor turns the cylinder beyond the quarter.
    Play(1.2f); // a quarter turn at 90 degrees a second
    keys().KeyUp("D");
    EXPECT_EQ(solved, 1);
    EXPECT_FALSE(lock->lockpicking);
    EXPECT_FALSE(lock->uiCanvas.Get()->activeSelf());
    EXPECT_GE(CylinderRoll(), 89.0f);
    EXPECT_LE(CylinderRoll(), 90.5f);
    EXPECT_EQ(ended, 0) << "the pick is withdrawn first";
    Play(0.6f);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(PickShown());
    EXPECT_FLOAT_EQ(PickLock::savedLockpickHealth, 100) << "no wear inside the zone";
    EXPECT_EQ(LockpickItem::lockpickCount, 3);
}

// A bound cylinder may settle a degree or two below zero; read as 358 degrees that passed for open.
TEST_F(PickLockTest, ACylinderJustBelowZeroIsNotTakenForOpen) {
    Build();
    lock->StartLockPicking();
    Play(0.6f);
    lock->lockCylinder.Get()->SetLocalEulerAngles({0, 0, -2});
    // The lock keeps its own copy of the roll, so both are set to the same value. The single frame
    // that follows can add 3 degrees at most, nowhere near the 90 needed to open.
    lock->cachedRot = -2;
    AimPick(120);
    keys().KeyDown("D");
    Step(Frame);
    keys().KeyUp("D");
    EXPECT_EQ(solved, 0);
    EXPECT_TRUE(lock->lockpicking);
}

// A touch stick travels little: its axes are scaled up to full before the lock reads them.
TEST_F(PickLockTest, TouchSticksTurnThePickAndTheCylinderAtFullSpeed) {
    Build();
    // A static switch that would carry over into later tests, hence the reset to false before the
    // last check.
    MobileController::isTouchControls = true;
    lock->StartLockPicking();
    Play(0.6f);
    AimPick(0);
    keys().CustomElement("Look X", 0.02f);
    Play(0.5f);
    keys().CustomElement("Look X", 0);
    Step(Frame);
    const float pickRoll = lock->lockpick.Get()->localEulerAngles().z;
    EXPECT_NEAR(pickRoll, 45, 4) << "90 degrees a second at full axis";
    // Moving the hidden angle to where the pick came to rest frees the cylinder, so the next half
    // second measures its turning speed alone: 0.5 s at 90 degrees a second gives 45.
    lock->solveAngle = pickRoll;
    keys().CustomElement("Move X", -0.02f);
    Play(0.5f);
    keys().CustomElement("Move X", 0);
    MobileController::isTouchControls = false;
    EXPECT_NEAR(CylinderRoll(), 45, 4) << "either way round forces the cylinder";
}

// The pick is left at 0, 120 degrees from the hidden angle, so the cylinder may only jitter by
// about 2 degrees. Two seconds of forcing at 5 a second take the health from 100 to 90.
TEST_F(PickLockTest, ABoundCylinderHoldsNearWhereItStoppedWhileThePickWears) {
    Build();
    lock->StartLockPicking();
    Play(0.6f);
    keys().KeyDown("D");
    Play(2.0f);
    EXPECT_NEAR(CylinderRoll(), 0, 2.01f);
    EXPECT_EQ(solved, 0);
    EXPECT_NEAR(lock->lockpickHealth, 90, 0.5f) << "5 a second on Medium";
}

// A pick forced against a bound cylinder wears out in 100 / drain seconds.
TEST_F(PickLockTest, APickWearsOutInTheDifficultysTime) {
    // Lasting 4 seconds on Hard means a drain of 25 a second, and 20 seconds on Easy means 5 a
    // second.
    struct Case {
        DifficultyLevel difficulty;
        float seconds;
    };
    for (const Case c : {Case{DifficultyLevel::Hard, 4}, Case{DifficultyLevel::Easy, 20}}) {
        SCOPED_TRACE(c.seconds);
        LockpickItem::lockpickCount = 3;
        // The saved health is reset as well, since wear left from an earlier attempt would shorten
        // the measured time.
        PickLock::savedLockpickHealth = 100;
        Build(c.difficulty);
        lock->StartLockPicking();
        Play(0.5f);
        keys().KeyDown("D");
        // Stops 0.2 s short of the expected break, then runs 0.2 s past it. On Hard the pick still
        // has about 5 health left after 3.8 s and is gone by 4.2 s.
        Play(c.seconds - 0.2f);
        EXPECT_EQ(LockpickItem::lockpickCount, 3);
        Play(0.4f);
        EXPECT_EQ(LockpickItem::lockpickCount, 2);
        EXPECT_TRUE(lock->breaking());
        EXPECT_FALSE(PickShown());
        EXPECT_TRUE(lock->lockpickBroken.Get()->gameObject().activeSelf());
        keys().KeyUp("D");
        Play(0.6f); // the break pause, then a fresh pick goes in at full health
        EXPECT_TRUE(lock->inserting());
        EXPECT_TRUE(PickShown());
        Play(0.6f);
        EXPECT_FLOAT_EQ(lock->lockpickHealth, 100);
        EXPECT_TRUE(lock->picking());
        // The old lock has to go before the next pass builds its own, or both would react to the
        // same keys.
        world().DestroyImmediate(*root);
        Step(Frame);
    }
}

TEST_F(PickLockTest, BreakingTheLastPickFailsAfterTheBreakPauseAndTheNextPickStartsFresh) {
    LockpickItem::lockpickCount = 1;
    Build(DifficultyLevel::Hard);
    lock->StartLockPicking();
    Play(0.5f);
    keys().KeyDown("D");
    // Hard wears a full pick out in 4 seconds, so it has just broken here. The count drops at
    // once, while the failure text waits for the break pause to end.
    Play(4.2f);
    keys().KeyUp("D");
    EXPECT_EQ(LockpickItem::lockpickCount, 0);
    EXPECT_FALSE(FailureShown());
    Play(0.6f);
    EXPECT_TRUE(FailureShown());
    // The attempt stays open while the failure text is up; both end together about a second later,
    // and the end event is raised once.
    EXPECT_TRUE(lock->lockpicking);
    Play(1.1f);
    EXPECT_FALSE(FailureShown());
    EXPECT_FALSE(lock->lockpicking);
    EXPECT_EQ(ended, 1);
    EXPECT_FLOAT_EQ(PickLock::savedLockpickHealth, 100);
}

// About 10 health is lost in 2 seconds on Medium. Leaving closes the attempt at once but the end
// event waits for the pick to be withdrawn; the saved value then carries into the next start
// unchanged.
TEST_F(PickLockTest, LeavingWithMenuKeepsTheWearForTheNextAttempt) {
    Build();
    lock->StartLockPicking();
    Play(0.5f);
    keys().KeyDown("D");
    Play(2.0f);
    keys().KeyUp("D");
    const float worn = lock->lockpickHealth;
    EXPECT_LT(worn, 95);
    keys().KeyDown("Escape");
    Step(Frame);
    keys().KeyUp("Escape");
    EXPECT_FALSE(lock->lockpicking);
    Play(0.6f);
    EXPECT_EQ(ended, 1);
    EXPECT_FLOAT_EQ(PickLock::savedLockpickHealth, worn);
    lock->StartLockPicking();
    EXPECT_FLOAT_EQ(lock->lockpickHealth, worn);
}

// Restarting during the withdrawal must close the old attempt within the call itself: the end
// event has fired and the health of 60 has been saved and loaded again before any further frame
// runs.
TEST_F(PickLockTest, StartingWhileThePickIsWithdrawnEndsTheLastAttemptFirst) {
    Build();
    lock->StartLockPicking();
    Play(0.6f);
    lock->lockpickHealth = 60;
    keys().KeyDown("Escape");
    Step(Frame);
    keys().KeyUp("Escape");
    ASSERT_TRUE(lock->withdrawing());
    lock->StartLockPicking();
    EXPECT_EQ(ended, 1);
    EXPECT_FLOAT_EQ(lock->lockpickHealth, 60);
    Play(1.0f);
    EXPECT_EQ(ended, 1) << "the old withdraw never finishes over the new attempt";
    EXPECT_TRUE(lock->picking());
    EXPECT_TRUE(PickShown());
}

TEST_F(PickLockTest, AnAttemptWithASavedHealthOfZeroGetsAFreshPick) {
    // Starting with 0 health would break the pick at the first touch, so a saved zero is replaced
    // by a full 100.
    PickLock::savedLockpickHealth = 0;
    Build();
    lock->StartLockPicking();
    EXPECT_FLOAT_EQ(lock->lockpickHealth, 100);
}

TEST_F(PickLockTest, WithoutPicksTheFailureShowsASecondAndNoPickGoesIn) {
    LockpickItem::lockpickCount = 0;
    Build();
    lock->StartLockPicking();
    EXPECT_TRUE(FailureShown());
    EXPECT_FALSE(PickShown());
    Play(0.9f);
    EXPECT_TRUE(lock->lockpicking);
    Play(0.2f);
    EXPECT_FALSE(lock->lockpicking);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(PickShown());
}

// Damage in either pause used to fail the attempt and then let the pending continuation start picking
// with the screen hidden; two hits used to end it twice.
TEST_F(PickLockTest, DamageInAPauseFailsTheAttemptOnceAndNothingOfItRunsAfterwards) {
    for (const bool duringBreak : {false, true}) {
        SCOPED_TRACE(duringBreak ? "break pause" : "insert pause");
        LockpickItem::lockpickCount = 3;
        // With 1 health left and a drain of 5 a second the pick breaks after 0.2 s, so the 0.4 s
        // of forcing below ends inside the break pause.
        PickLock::savedLockpickHealth = duringBreak ? 1 : 100;
        solved = ended = 0;
        Build();
        lock->StartLockPicking();
        if (duringBreak) {
            Play(0.5f);
            keys().KeyDown("D");
            Play(0.4f);
            ASSERT_TRUE(lock->breaking());
        } else {
            Play(0.2f);
            ASSERT_TRUE(lock->inserting());
            // Aimed right and with D held, the lock would open if picking ever resumed, so a
            // leftover continuation would show up as a solve or a turned cylinder.
            AimPick(120);
            keys().KeyDown("D");
        }
        Message::HumanoidEvents::PlayerDamagedEvent.Raise();
        Play(0.3f);
        // The second hit lands while the failure of the first is still showing and must not add
        // another end event. The 3 seconds after it outlast all the pauses.
        Message::HumanoidEvents::PlayerDamagedEvent.Raise();
        EXPECT_TRUE(FailureShown());
        Play(3.0f);
        keys().KeyUp("D");
        EXPECT_FALSE(lock->lockpicking);
        EXPECT_FALSE(lock->picking());
        EXPECT_FALSE(lock->inserting());
        EXPECT_EQ(ended, 1);
        EXPECT_EQ(solved, 0);
        EXPECT_NEAR(CylinderRoll(), 0, 0.01f);
        world().DestroyImmediate(*root);
        Step(Frame);
    }
}

// The second call comes halfway through the insertion. Had it started over, the pick would still
// be going in at 0.6 s.
TEST_F(PickLockTest, StartingDuringAnAttemptIsIgnored) {
    Build();
    lock->StartLockPicking();
    Play(0.3f);
    lock->StartLockPicking();
    Play(0.3f);
    EXPECT_TRUE(lock->picking());
    EXPECT_FALSE(lock->inserting()) << "a second insert would restart the pick";
}

TEST_F(PickLockTest, DamageOutsideAnAttemptDoesNothing) {
    Build();
    Message::HumanoidEvents::PlayerDamagedEvent.Raise();
    Play(1.5f);
    EXPECT_EQ(ended, 0);
    // The failure text may be active in itself as long as the screen around it is hidden, so only
    // both together count as shown.
    EXPECT_FALSE(FailureShown() && lock->uiCanvas.Get()->activeSelf());
}

TEST_F(PickLockTest, APickUpAddsOnePickAndIsCollected) {
    nh::GameObject& object = Make("Pick");
    object.SetActive(false);
    LockpickItem& item = object.AddComponent<LockpickItem>();
    item.rb = &object.AddComponent<nh::Rigidbody>();
    object.SetActive(true);
    // The event holds a pointer to this fixture, so the listener is removed right after the call,
    // before the fixture can go away.
    Message::PickupCollectEvent.Add(this, &PickLockTest::OnCollect);
    item.Interact();
    Message::PickupCollectEvent.Remove(this, &PickLockTest::OnCollect);
    EXPECT_EQ(LockpickItem::lockpickCount, 4);
    EXPECT_EQ(collected, &object.transform());
    // The body is left free to move right after the pick-up and is made kinematic again within
    // about 2 seconds.
    EXPECT_FALSE(item.rb.Get()->isKinematic());
    Play(2.1f);
    EXPECT_TRUE(item.rb.Get()->isKinematic());
}

} // namespace

namespace nh::test {
namespace {

// Sets no pick count of its own, so the expected total of 1 below needs the count to begin at 0,
// unlike the 3 that the fixture above sets.
class LockpickPickUpTest : public WorldFixture {};

TEST_F(LockpickPickUpTest, ASecondPressWhileThePickFliesToTheHandAddsNothing) {
    auto& pick = Make("Pick").AddComponent<OrsolinClone::LockpickItem>();
    pick.Interact();
    pick.Interact();
    EXPECT_EQ(OrsolinClone::LockpickItem::lockpickCount, 1);
    EXPECT_EQ(::LockpickItem::lockpickCount, 1) << "the count the inventory ring and the debug menu show";
}

} // namespace
} // namespace nh::test
