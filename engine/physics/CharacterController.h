#pragma once

#include "engine/object/Ref.h"
#include "engine/physics/CharacterMotion.h"
#include "engine/physics/Collider.h"

namespace nh {

// A character's body: an upright capsule moved by sweep-and-slide rather than by the simulation.
// Rigid bodies collide with it, queries hit it, and it and the colliders under it set off triggers.
// Standing on a moving (kinematic) body carries it along.
class CharacterController : public CapsuleCollider {
public:
    CharacterController();

    // Moves by `motion` (world units); returns what was touched.
    CollisionFlags Move(Vector3 motion);
    // Moves at `speed` per second horizontally with gravity; true when grounded afterwards.
    bool SimpleMove(Vector3 speed);

    bool isGrounded() const { return grounded_; }
    CollisionFlags collisionFlags() const { return flags_; }
    // Actual displacement of the last move divided by its time.
    Vector3 velocity() const { return velocity_; }

    float slopeLimit() const { return slopeLimit_; }
    void SetSlopeLimit(float degrees);
    float stepOffset() const { return stepOffset_; }
    void SetStepOffset(float offset);
    float skinWidth() const { return skinWidth_; }
    void SetSkinWidth(float width);
    float minMoveDistance() const { return minMoveDistance_; }
    void SetMinMoveDistance(float distance);

    // Called by the physics world before each step: follows the ground it stands on.
    void FollowGround();

protected:
    void Validate() override;

private:
    friend struct CharacterControllerFields;
    float slopeLimit_ = 45;
    float stepOffset_ = 0.3f;
    float skinWidth_ = 0.08f;
    float minMoveDistance_ = 0.001f;
    bool grounded_ = false;
    CollisionFlags flags_ = CollisionFlags::None;
    Vector3 velocity_;
    float simpleFallSpeed_ = 0;
    Ref<Transform> groundTransform_;
    Vector3 groundLocalPoint_;
    // Where our own last write put the body: any other position means game code moved it. Turning the
    // body (mouse look every frame) is not a move, so it keeps riding what it stands on.
    Vector3 placedPosition_;
};

} // namespace nh
