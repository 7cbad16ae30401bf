/*
 * Computes one physics step of walking, running, jumping and falling from plain values, writing
 * what must persist into the state. Input becomes a direction, the direction a wanted velocity,
 * and the eased velocity a displacement that the caller applies.
 */
#include "player/GroundMovement.h"

#include "engine/base/Mathf.h"

namespace OrsolinClone {

GroundMoveResult StepGroundMovement(const GroundMoveTuning& tuning, const GroundMoveStep& step,
                                    const GroundQueries& queries, GroundMoveState& state) {
    GroundMoveResult result;
    state.isRunning = step.runAllowed;
    result.speed = state.isRunning ? tuning.runSpeed : tuning.walkSpeed;
    if (step.forward < 0) result.speed = tuning.walkSpeed;

    state.inputDir = {step.strafe, step.forward};
    if (state.inputDir.sqrMagnitude() > 1) state.inputDir = state.inputDir.normalized();

    nh::Vector3 desired = step.bodyForward * state.inputDir.y + step.bodyRight * state.inputDir.x;
    // Without input there is no direction to lay along the ground: the query is skipped.
    if (desired.sqrMagnitude() > 0 && queries.groundNormal)
        if (const std::optional<nh::Vector3> normal = queries.groundNormal())
            desired = nh::Vector3::ProjectOnPlane(desired, *normal);
    desired = desired.magnitude() > 0.00001f ? desired.normalized() : nh::Vector3::zero();

    // The slope's vertical share is dropped here: straight up a 30 degree slope, about 0.87 of the
    // speed remains horizontally.
    state.newMove.x = desired.x * result.speed;
    state.newMove.z = desired.z * result.speed;
    const float rateX = state.newMove.x != 0 ? tuning.acceleration : tuning.deceleration;
    const float rateZ = state.newMove.z != 0 ? tuning.acceleration : tuning.deceleration;
    // From rest towards 4 at acceleration 5 and a delta of 0.02, each step covers a tenth of the
    // gap: 0.4, then 0.76. The clamp prevents overshoot on a long frame.
    state.moveDir.x =
        state.prevMove.x + (state.newMove.x - state.prevMove.x) * nh::Mathf::Clamp01(step.smoothingDelta * rateX);
    state.moveDir.z =
        state.prevMove.z + (state.newMove.z - state.prevMove.z) * nh::Mathf::Clamp01(step.smoothingDelta * rateZ);
    state.prevMove = state.moveDir;

    // Returning here leaves moveDir.y untouched and `moves` false.
    if (step.inWaterOrOnLadder) return result;

    if (step.grounded) {
        state.moveDir.y = -tuning.stickToGroundForce;
        if (step.jumpAllowed) {
            state.moveDir.y = tuning.jumpSpeed;
            result.jumped = true;
        }
    } else {
        result.falling = true;
        // moveDir.y survives between steps, which is how the fall speed builds up.
        state.moveDir += tuning.gravity * step.stepDelta;
    }
    result.moves = true;
    result.displacement = state.moveDir * step.stepDelta;
    return result;
}

} // namespace OrsolinClone
