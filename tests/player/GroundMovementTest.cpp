/*
 * Runs single steps of StepGroundMovement on hand-made input and compares the numbers that come
 * back. A test builds a tuning and a step, passes a ground query that answers with a chosen
 * normal, and reads the outcome in two places: the state, which carries the velocity over to the
 * next step, and the returned result. No world or physics takes part, so the expected values
 * follow from the tuning by simple arithmetic.
 */
#include "player/GroundMovement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace {

using namespace OrsolinClone;
using nh::Vector3;

// Walk 2 m/s, run 5 m/s, gravity 20 m/s² down; a body facing +z with +x to its right, stepped at 50 Hz
// inside 30 Hz frames.
GroundMoveTuning Tuning() {
    // Expected results are worked out from these values: over a 1/30 s frame an acceleration of 5
    // closes a sixth of the gap to the wanted velocity, and a deceleration of 25 closes five
    // sixths.
    GroundMoveTuning tuning;
    tuning.walkSpeed = 2;
    tuning.runSpeed = 5;
    tuning.acceleration = 5;
    tuning.deceleration = 25;
    tuning.stickToGroundForce = 10;
    tuning.jumpSpeed = 4.5f;
    tuning.gravity = {0, -20, 0};
    return tuning;
}

GroundMoveStep Step(float strafe, float forward) {
    GroundMoveStep step;
    step.strafe = strafe;
    step.forward = forward;
    step.grounded = true;
    step.bodyForward = {0, 0, 1};
    step.bodyRight = {1, 0, 0};
    // The two deltas differ, so mixing them up would show: easing is checked against 1/30 s,
    // gravity and displacement against 0.02 s.
    step.smoothingDelta = 1.0f / 30;
    step.stepDelta = 0.02f;
    return step;
}

// Flat ground under the body, counting how often it is asked.
struct FlatGround {
    int asked = 0;
    std::optional<Vector3> normal = Vector3{0, 1, 0};
    GroundQueries Queries() {
        // The lambda keeps a pointer to this object, so the object must outlive the queries; a
        // reset normal stands for no ground found.
        return {[this] {
            ++asked;
            return normal;
        }};
    }
};

bool Near(Vector3 a, Vector3 b) { return (a - b).magnitude() < 1e-4f; }

TEST(GroundMovement, TheSpeedFollowsTheRunRuleAndTheVelocityEasesTowardsIt) {
    struct Case {
        const char* what;
        float strafe, forward;
        bool run;
        float speed;
        bool running;
        Vector3 wanted; // the horizontal velocity asked for
    };
    // Cutting (1, 1) to length one leaves about 0.707 on each axis, which at the walk speed of 2
    // gives 1.414.
    const float diagonal = 2 * std::sqrt(0.5f);
    const Case cases[] = {
        {"walking forward", 0, 1, false, 2, false, {0, 0, 2}},
        {"running forward", 0, 1, true, 5, true, {0, 0, 5}},
        {"running backwards is walking, the flag kept", 0, -1, true, 2, true, {0, 0, -2}},
        {"a full diagonal is cut to length one", 1, 1, false, 2, false, {diagonal, 0, diagonal}},
        {"a half stick is half the direction, still full speed", 0.5f, 0, false, 2, false, {2, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GroundMoveStep step = Step(c.strafe, c.forward);
        step.runAllowed = c.run;
        FlatGround ground;
        GroundMoveState state;
        const GroundMoveResult result = StepGroundMovement(Tuning(), step, ground.Queries(), state);
        EXPECT_EQ(result.speed, c.speed);
        EXPECT_EQ(state.isRunning, c.running);
        EXPECT_TRUE(Near(state.newMove, {c.wanted.x, 0, c.wanted.z}));
        // From rest the horizontal velocity covers acceleration x frame time of the way.
        const float share = 5.0f / 30;
        // Walking forward from rest, a sixth of the gap of 2 is covered, so moveDir.z comes out
        // near 0.333. The vertical part is left out because a standing body has a downward push
        // there.
        EXPECT_TRUE(Near({state.moveDir.x, 0, state.moveDir.z}, c.wanted * share));
        EXPECT_EQ(ground.asked, 1);
    }
}

TEST(GroundMovement, LettingGoSlowsAtTheDecelerationAndAsksNothingOfTheGround) {
    FlatGround ground;
    GroundMoveState state;
    // Five sixths of the 4 forward is taken off in this frame, leaving about 0.667.
    state.prevMove = {0, -10, 4};
    StepGroundMovement(Tuning(), Step(0, 0), ground.Queries(), state);
    EXPECT_EQ(ground.asked, 0) << "no direction to lay along the ground";
    EXPECT_NEAR(state.moveDir.z, 4 - 4 * std::min(1.0f, 25.0f / 30), 1e-5f);
    // The eased velocity has to be stored as the next step's starting point, or slowing would
    // begin from 4 again.
    EXPECT_EQ(state.prevMove.z, state.moveDir.z);
}

TEST(GroundMovement, OnASlopeTheDirectionLiesAlongTheGroundAtFullSpeed) {
    FlatGround slope;
    // Laid along this slope, forward becomes (0, 0.707, 0.707), so at speed 2 only 1.414 is left
    // horizontally, against 2 when no ground is found.
    slope.normal = Vector3{0, 1, -1}.normalized(); // rising ahead at 45°
    GroundMoveState state;
    state.prevMove = {0, 0, 0};
    GroundMoveTuning tuning = Tuning();
    tuning.acceleration = 1000; // reach the wanted velocity in one step
    StepGroundMovement(tuning, Step(0, 1), slope.Queries(), state);
    // The unit direction along the slope has a horizontal part of cos 45°.
    EXPECT_NEAR(state.newMove.z, 2 * std::sqrt(0.5f), 1e-4f);
    FlatGround none;
    none.normal.reset();
    GroundMoveState flat;
    StepGroundMovement(tuning, Step(0, 1), none.Queries(), flat);
    EXPECT_NEAR(flat.newMove.z, 2, 1e-5f) << "no ground found: the body's own forward";
}

TEST(GroundMovement, TheVerticalPartPressesDownJumpsOrFallsAndWaterLeavesItAlone) {
    struct Case {
        const char* what;
        bool grounded, jump, water;
        float y;
        bool jumped, moves, falling;
    };
    const Case cases[] = {
        {"standing is pressed to the ground", true, false, false, -10, false, true, false},
        {"a jump from the ground", true, true, false, 4.5f, true, true, false},
        {"a jump in the air is no jump", false, true, false, 1 - 20 * 0.02f, false, true, true},
        {"falling adds gravity", false, false, false, 1 - 20 * 0.02f, false, true, true},
        {"in water only the horizontal part follows", false, false, true, 1, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GroundMoveStep step = Step(0, 1);
        step.grounded = c.grounded;
        step.jumpAllowed = c.jump;
        step.inWaterOrOnLadder = c.water;
        FlatGround ground;
        GroundMoveState state;
        // Starting with 1 upwards tells the cases apart: gravity takes off 20 x 0.02 = 0.4 and
        // leaves 0.6, standing and jumping overwrite it with -10 and 4.5, and water keeps it at 1.
        state.moveDir = {0, 1, 0};
        const GroundMoveResult result = StepGroundMovement(Tuning(), step, ground.Queries(), state);
        EXPECT_NEAR(state.moveDir.y, c.y, 1e-5f);
        EXPECT_EQ(result.jumped, c.jumped);
        EXPECT_EQ(result.moves, c.moves);
        EXPECT_EQ(result.falling, c.falling);
        if (c.moves) {
            EXPECT_TRUE(Near(result.displacement, state.moveDir * 0.02f));
        }
        EXPECT_GT(state.moveDir.z, 0) << "the horizontal part follows the input in every case";
    }
}

} // namespace
