/*
 * Drives a player body with simulated keys and a joystick and checks its speed, jumps, falls,
 * crouching, leaning, camera, swimming and climbing. Every test starts from a player settled on a
 * floor, then holds keys over a number of fixed 0.035 s steps and reads the controller's fields
 * and transforms. Falls are set up by writing the fall clock and measurements directly, so that
 * damage depends only on the chosen height. Difficulty is static state that decides whether falls
 * hurt, so each fall test sets it first.
 */
#include <gtest/gtest.h>

#include "core/hub/Message.h"
#include "engine/base/Log.h"
#include "tests/player/PlayerBodyFixture.h"

namespace playertest {
namespace {

using OrsolinClone::FirstPersonController;

class FirstPersonControllerTest : public PlayerBodyFixture {
protected:
    // If the player does not settle, the fatal assertion here keeps the test body from running on
    // a body still in motion.
    void SetUp() override {
        Floor();
        SpawnPlayer();
        ASSERT_TRUE(Settle());
    }
    // Keys that are not held are released too. The 60 frames, about 2.1 s, let speed, lean and
    // field of view return to rest before the next case.
    void ReleaseAll() {
        for (const char* key : {"W", "S", "A", "D", "Left Shift", "Space", "C", "X", "Z"}) keys().KeyUp(key);
        StepFrames(60);
    }
    // Puts the feet `height` above the floor in the air, with the fall clock where it starts measuring.
    void HangAt(float height) {
        // For a height of 4.001 m the body goes to 4.351 m, and the step below brings it down to
        // 4.001 m.
        capsule->transform().SetPosition({0, height + 10 * 0.035f, 0});
        Step(); // the grounded step of the old place moves 0.35 m down and leaves the ground
        ASSERT_FALSE(capsule->isGrounded());
        // Wipes what that step left behind. The clock is set to 0.35 s, where measuring begins,
        // and the peak flag is cleared so that the height is taken afresh for this fall.
        body->moveDir = {};
        body->fallTime = 0.35f;
        body->fallHeight = body->fallDamageBuildUp = 0;
        body->gotPeakHeight = false;
    }
    // Returns the health lost in one fall. The loop is bounded, so a body that never lands fails a
    // check instead of hanging the run, and the three extra frames give the landing time to apply
    // its damage.
    float FallAndLand(float height) {
        health->healthMeter = 100;
        health->isDying = false; // a fall of 100 kills: the next case starts alive
        HangAt(height);
        for (int i = 0; i < 200 && !capsule->isGrounded(); ++i) Step();
        StepFrames(3);
        return 100 - health->healthMeter;
    }
};

TEST_F(FirstPersonControllerTest, SpeedFollowsRunBackwardsMetersCrouchAndAnyStickDeflection) {
    // The flag and the speed are separate results: running backwards and running crouched both
    // report isRunning, yet move at 2.5 and 1.5 instead of 5. The half stick shows that a
    // deflection of 0.5 already gives the full walking speed.
    struct Case {
        const char* name;
        std::vector<const char*> held;
        bool cantRun, energyCantRun, canRun, crouched, halfStick;
        float speed;
        bool running;
    } cases[] = {
        {"walk", {"W"}, false, false, true, false, false, 2.5f, false},
        {"run", {"W", "Left Shift"}, false, false, true, false, false, 5.0f, true},
        {"run backwards", {"S", "Left Shift"}, false, false, true, false, false, 2.5f, true},
        {"stamina empty", {"W", "Left Shift"}, true, false, true, false, false, 2.5f, false},
        {"energy forbids", {"W", "Left Shift"}, false, true, true, false, false, 2.5f, false},
        {"mode forbids", {"W", "Left Shift"}, false, false, false, false, false, 2.5f, false},
        {"crouched", {"W", "Left Shift"}, false, false, true, true, false, 1.5f, true},
        {"half stick", {}, false, false, true, false, true, 2.5f, false},
    };
    keys().ConnectJoystick(1);
    for (const Case& c : cases) {
        body->cantRun = c.cantRun;
        body->energyCantRun = c.energyCantRun;
        body->canRun = c.canRun;
        if (c.crouched) body->Crouch();
        for (const char* key : c.held) keys().KeyDown(key);
        if (c.halfStick) keys().JoystickElement(1, "Left Stick Y", 0.5f);
        // Each step closes 0.175 of the gap to the target speed, so after 60 steps a run from rest
        // is about 0.00005 short of 5, well inside the tolerance.
        StepFrames(60);
        EXPECT_NEAR(HorizontalSpeed(), c.speed, 1e-3f) << c.name;
        EXPECT_EQ(body->isRunning, c.running) << c.name;
        // ReleaseAll lifts keys only, so the stick is centred here. Standing up also comes before
        // it, so that its 60 frames cover the rise.
        keys().JoystickElement(1, "Left Stick Y", 0);
        if (c.crouched) body->StandOverride();
        ReleaseAll();
    }
}

TEST_F(FirstPersonControllerTest, SpeedEasesInAtFivePerSecondAndOutAtTwentyFive) {
    keys().KeyDown("W");
    Step();
    // One step covers 0.035 * 5 = 0.175 of the gap: 0.4375 of 2.5.
    EXPECT_NEAR(body->moveDir.z, 2.5f * 0.035f * 5, 1e-4f);
    StepFrames(80);
    ASSERT_NEAR(body->moveDir.z, 2.5f, 1e-3f);
    keys().KeyUp("W");
    Step();
    // Stopping takes away 0.875 of the speed in one step, leaving 0.3125.
    EXPECT_NEAR(body->moveDir.z, 2.5f * (1 - 0.035f * 25), 1e-3f);
}

TEST_F(FirstPersonControllerTest, AJumpPressedInTheAirIsKeptAndJumpsOnLanding) {
    capsule->transform().SetPosition({0, 1.5f, 0});
    StepFrames(3);
    ASSERT_FALSE(capsule->isGrounded());
    keys().KeyDown("Space");
    Step();
    keys().KeyUp("Space");
    ASSERT_TRUE(body->jumpInput);
    bool landed = false, jumpedAgain = false;
    // The landing is remembered because the body leaves the floor again at once. A jump counts
    // only after it, and only above 0.05 m, so neither the first drop nor standing on the floor
    // can pass for one.
    for (int i = 0; i < 80 && !jumpedAgain; ++i) {
        Step();
        landed = landed || capsule->isGrounded();
        jumpedAgain = landed && body->isJumping && capsule->transform().position().y > 0.05f;
    }
    EXPECT_TRUE(jumpedAgain);
    EXPECT_FALSE(body->jumpInput);

    // Without the jump ability a press is not even kept.
    ASSERT_TRUE(Settle(120));
    body->canJump = false;
    keys().KeyDown("Space");
    Step();
    keys().KeyUp("Space");
    StepFrames(10);
    EXPECT_FALSE(body->jumpInput);
    EXPECT_LT(capsule->transform().position().y, 0.01f);
}

TEST_F(FirstPersonControllerTest, FallDamageOnHardIsFiveTimesTheMeasuredHeightFromFourMetresAndAllFromNine) {
    DifficultyManager::CurrentDifficulty = DifficultyLevel::Hard;
    // The odd thousandths keep a height just past its limit. 4.001 m gives 20.005, within the
    // tolerance of 20, while 9.001 m costs all 100 where five times the height would be only 45.
    struct Case {
        float height, damage;
    } cases[] = {{3.9f, 0}, {4.001f, 20}, {8, 40}, {9.001f, 100}, {12, 100}};
    for (const Case& c : cases) EXPECT_NEAR(FallAndLand(c.height), c.damage, 0.01f) << c.height << " m";
    EXPECT_TRUE(log.Contains("FALL DAMAGE: 40")) << (log.lines().empty() ? "" : log.lines().back().text);
}

TEST_F(FirstPersonControllerTest, NoFallDamageAndNoFallDeathOnOtherDifficulties) {
    int deaths = 0;
    body->fallDeathEvent.AddListener([&] { ++deaths; });
    body->SetFallTime(0.5f); // the fall clock stands still off Hard, so this is never reached
    // 12 m would take all the health on Hard, so a loss of 0 here comes from the difficulty and
    // not from a short fall.
    for (DifficultyLevel level : {DifficultyLevel::Easy, DifficultyLevel::Medium, DifficultyLevel::Explore}) {
        DifficultyManager::CurrentDifficulty = level;
        EXPECT_EQ(FallAndLand(12), 0) << DifficultyLevelName(level);
    }
    EXPECT_EQ(deaths, 0);
    EXPECT_FALSE(log.Contains("FALL DAMAGE"));
}

TEST_F(FirstPersonControllerTest, TheFallDeathEventFiresOncePerFall) {
    DifficultyManager::CurrentDifficulty = DifficultyLevel::Hard;
    int deaths = 0;
    body->fallDeathEvent.AddListener([&] { ++deaths; });
    body->SetFallTime(0.5f);
    // A 30 m fall stays past the 0.5 s limit for many steps, yet must raise the event once. The
    // second fall starts with its clock back at 0.35 s and must raise it again.
    FallAndLand(30);
    EXPECT_EQ(deaths, 1);
    FallAndLand(30);
    EXPECT_EQ(deaths, 2);
}

TEST_F(FirstPersonControllerTest, ALandingWithoutMovementKeepsTheDamageForTheNextStepWithMovement) {
    DifficultyManager::CurrentDifficulty = DifficultyLevel::Hard;
    HangAt(6);
    Step(); // measured
    // Movement is stopped after the height was measured but before the landing. The pending 6 * 5
    // = 30 must survive the idle steps and be taken on the first step that may move.
    body->canMove = false;
    for (int i = 0; i < 200 && !capsule->isGrounded(); ++i) Step();
    StepFrames(5);
    EXPECT_EQ(health->healthMeter, 100);
    body->canMove = true;
    Step();
    EXPECT_NEAR(health->healthMeter, 100 - 30, 0.01f);
}

TEST_F(FirstPersonControllerTest, NegatingFallDamageDuringAFallClearsWhatWasMeasured) {
    DifficultyManager::CurrentDifficulty = DifficultyLevel::Hard;
    HangAt(12);
    StepFrames(2);
    // 12 m is over the nine metre limit, so the full 100 is already pending in the air. Negating
    // must clear it, and the rest of the same fall must not build it up again.
    ASSERT_EQ(body->fallDamageBuildUp, 100);
    body->NegateFallDamage();
    for (int i = 0; i < 200 && !capsule->isGrounded(); ++i) Step();
    StepFrames(3);
    EXPECT_EQ(health->healthMeter, 100);
}

// Kept outside the fixture because the handler is a plain function with no object to store into.
bool lastCrouchReport = false;
int crouchReports = 0;
void OnCrouching(const bool& crouched) {
    lastCrouchReport = crouched;
    ++crouchReports;
}

TEST_F(FirstPersonControllerTest, ALowCeilingRefusesTheStandAndTheKeyReportsTheBodyStillCrouched) {
    Message::CrouchingPlayer.Add(&OnCrouching);
    crouchReports = 0;
    keys().KeyDown("C");
    Step();
    keys().KeyUp("C");
    StepFrames(20);
    ASSERT_TRUE(body->isCrouching);
    EXPECT_FLOAT_EQ(capsule->height(), 0.9f);
    EXPECT_NEAR(head->localPosition().y, 0.8f, 1e-3f);
    EXPECT_FLOAT_EQ(body->walkSpeedCurrent, body->crouchSpeed);

    // A body of 0.9 m fits under the table and one of 1.8 m does not. The press is still reported,
    // with the state the body really has, so the count rises to 2 while the value stays true.
    nh::GameObject& table = Box({0, 1.3f, 0}, {2, 0.2f, 2}, 9); // underside 1.2 m up
    keys().KeyDown("C");
    Step();
    keys().KeyUp("C");
    StepFrames(20);
    EXPECT_TRUE(body->isCrouching);
    EXPECT_FLOAT_EQ(capsule->height(), 0.9f);
    EXPECT_EQ(crouchReports, 2);
    EXPECT_TRUE(lastCrouchReport);

    world().Destroy(table);
    // Lets the table go before the next press tests the room overhead.
    StepFrames(2);
    keys().KeyDown("C");
    Step();
    keys().KeyUp("C");
    StepFrames(20);
    EXPECT_FALSE(body->isCrouching);
    EXPECT_FLOAT_EQ(capsule->height(), 1.8f);
    EXPECT_NEAR(head->localPosition().y, 1.6f, 1e-2f);
    EXPECT_FALSE(lastCrouchReport);
    Message::CrouchingPlayer.Remove(&OnCrouching);
}

TEST_F(FirstPersonControllerTest, HoldToCrouchStandsOnReleaseAndAForcedCrawlIgnoresTheKey) {
    body->CrouchToggleHold = false;
    keys().KeyDown("C");
    StepFrames(5);
    EXPECT_TRUE(body->isCrouching);
    keys().KeyUp("C");
    StepFrames(5);
    EXPECT_FALSE(body->isCrouching);

    body->EnableForceCrawl();
    EXPECT_FLOAT_EQ(body->walkSpeedCurrent, body->CrawlSpeed);
    // In hold mode letting go of this key would stand the body up, so a body still crouched
    // afterwards shows that the crawl overrides it.
    keys().KeyDown("C");
    StepFrames(3);
    keys().KeyUp("C");
    StepFrames(20);
    EXPECT_TRUE(body->isCrouching);
    EXPECT_NEAR(head->localPosition().y, 1.6f / 3, 1e-3f);
    // Ending the crawl leads back to a crouch at crouch speed, not to standing.
    body->DisableForceCrawl();
    EXPECT_TRUE(body->isCrouching);
    EXPECT_FLOAT_EQ(body->walkSpeedCurrent, body->crouchSpeed);
}

TEST_F(FirstPersonControllerTest, LeaningIntoAWallStopsTheHeadShortOfIt) {
    body->peakDist = 0.5f;
    Box({0.7f, 1.5f, 0}, {0.2f, 3, 3}, 6); // its face 0.6 m to the right
    keys().KeyDown("X");
    StepFrames(30);
    EXPECT_TRUE(body->isPeaking);
    // The lean is a fraction of peakDist: 0.5 * 0.5 m moves the head 0.25 m, which leaves 0.35 m
    // to the wall's face. On the open side the fraction nears 1 and the head nears -0.5 m.
    EXPECT_NEAR(body->peak, 0.5f, 1e-3f);
    EXPECT_NEAR(head->localPosition().x, 0.25f, 1e-2f);

    keys().KeyUp("X");
    keys().KeyDown("Z"); // nothing to the left: the lean opens out towards its full reach
    StepFrames(120);
    EXPECT_GT(body->peak, 0.95f);
    EXPECT_LT(head->localPosition().x, -0.45f);

    // The lean key is still held, so only the locked neck can bring the head back to the centre.
    body->canMoveNeck = false;
    StepFrames(60);
    EXPECT_FALSE(body->isPeaking);
    EXPECT_NEAR(head->localPosition().x, 0, 1e-2f);
}

TEST_F(FirstPersonControllerTest, LookingBehindTurnsTheCameraOnlyWhileTheNeckMayMove) {
    keys().KeyDown("V");
    StepFrames(30);
    EXPECT_NEAR(camera->transform().localEulerAngles().y, 160, 0.5f);
    keys().KeyUp("V");
    StepFrames(30);
    // A quaternion with w = 1 is no rotation at all, so this covers all three axes at once.
    EXPECT_NEAR(camera->transform().localRotation().w, 1, 1e-4f);
    body->canMoveNeck = false;
    keys().KeyDown("V");
    StepFrames(30);
    EXPECT_NEAR(camera->transform().localRotation().w, 1, 1e-4f);
}

TEST_F(FirstPersonControllerTest, RunningWidensTheFieldOfViewAndStoppingNarrowsItBack) {
    keys().KeyDown("W");
    keys().KeyDown("Left Shift");
    StepFrames(60);
    EXPECT_TRUE(body->isFovKickUp);
    EXPECT_NEAR(camera->fieldOfView, 73, 0.05f);
    // W stays down: dropping from a run to a walk is enough to bring the view back to 70.
    keys().KeyUp("Left Shift");
    StepFrames(60);
    EXPECT_FALSE(body->isFovKickUp);
    EXPECT_NEAR(camera->fieldOfView, 70, 0.05f);
}

TEST_F(FirstPersonControllerTest, SwimmingMovesAlongTheViewAndLogsInputOnlyBehindItsSwitch) {
    body->isSwimming = true;
    capsule->transform().SetPosition({0, 3, 0});
    keys().KeyDown("Space");
    StepFrames(20);
    EXPECT_GT(capsule->transform().position().y, 3.0f); // holding jump rises
    keys().KeyUp("Space");
    EXPECT_FALSE(log.Contains("INPUT: "));
    // The switch is static and would carry over into other tests, so it is on for a single step
    // only. No key is held by then, hence the two zeros.
    FirstPersonController::logSwimInput = true;
    Step();
    FirstPersonController::logSwimInput = false;
    EXPECT_TRUE(log.Contains("INPUT: 0 ~ 0"));
    EXPECT_EQ(body->fallDamageBuildUp, 0);
}

TEST_F(FirstPersonControllerTest, OnALadderTheClimberHangsStillWithoutInputAndJumpClimbs) {
    body->isUseLadder = true;
    capsule->transform().SetPosition({0, 2, 0});
    StepFrames(10);
    EXPECT_NEAR(capsule->transform().position().y, 2, 1e-3f);
    keys().KeyDown("Space");
    StepFrames(10);
    EXPECT_GT(capsule->transform().position().y, 2.5f);
}

} // namespace
} // namespace playertest
