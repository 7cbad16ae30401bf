#pragma once

#include <functional>
#include <optional>

#include "engine/base/Vector2.h"
#include "engine/base/Vector3.h"

namespace OrsolinClone {

// One fixed step of the first-person body's ground movement, as a function of what it reads: the tuning,
// this step's input and body, and the world through the queries it is handed. It needs no world, so its rules
// can be shown with made-up ground. FirstPersonController keeps the fields it works on and calls it every
// physics step.

// The world as the ground movement asks it.
struct GroundQueries {
    // The normal of the ground a cast down from the body's middle finds (never the body itself), or none.
    // Asked only when there is a direction to lay along it.
    std::function<std::optional<nh::Vector3>()> groundNormal;
};

struct GroundMoveTuning {
    float walkSpeed = 0, runSpeed = 0;
    float acceleration = 5, deceleration = 25; // how fast the horizontal motion follows the input, per second
    float stickToGroundForce = 10;             // the downward speed that keeps a standing body on slopes
    float jumpSpeed = 4.5f;
    nh::Vector3 gravity; // the body's gravity (the world's, times its multiplier)
};

struct GroundMoveStep {
    float strafe = 0, forward = 0; // the move axes
    bool runAllowed = false;       // run held, and allowed by the mode machine and the meters
    bool jumpAllowed = false;      // a jump requested, and allowed
    bool grounded = false;
    bool inWaterOrOnLadder = false; // those move the body themselves: only the horizontal state follows
    nh::Vector3 bodyForward, bodyRight;
    float smoothingDelta = 0; // the frame's scaled time: the rate of the horizontal easing
    float stepDelta = 0;      // the physics step
};

// What persists from step to step.
struct GroundMoveState {
    nh::Vector3 moveDir;  // the velocity the body is moved with
    nh::Vector3 prevMove; // last step's horizontal velocity
    nh::Vector3 newMove;  // the horizontal velocity the input asks for
    nh::Vector2 inputDir; // the input, at most length 1
    bool isRunning = false;
};

struct GroundMoveResult {
    float speed = 0;      // the speed this step asked for (walk or run)
    bool jumped = false;  // a grounded body took off
    bool moves = false;   // the body is to be moved by `displacement` (not in water or on a ladder)
    bool falling = false; // off the ground: gravity was added
    nh::Vector3 displacement;
};

// Running needs the run input allowed and forward or sideways motion; backwards is always at walking speed
// (isRunning stays as the input says). The input direction lies along the ground found under the body; the
// horizontal velocity eases towards it at `acceleration` (towards zero at `deceleration`). On the ground the
// body is pressed down at stickToGroundForce, or jumps at jumpSpeed; off it gravity accumulates.
GroundMoveResult StepGroundMovement(const GroundMoveTuning& tuning, const GroundMoveStep& step,
                                    const GroundQueries& queries, GroundMoveState& state);

} // namespace OrsolinClone
