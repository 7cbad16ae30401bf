/*
 * Moves an upright capsule by sweeps and carries it along with whatever it stands on. Move first
 * lets FollowGround apply the ground's own motion, then hands the requested motion to
 * MoveCharacter and stores the resulting flags, grounded state, velocity and ground anchor.
 * FollowGround reads that anchor on the next call, so the two depend on each other through the
 * ground transform, the local point on it and the last placed position. SimpleMove adds a fall
 * speed on top of Move.
 */
#include "engine/physics/CharacterController.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/BulletWorld.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Time.h"

namespace nh {

// The class befriends this struct, so it can form pointers to private members for the
// registration. Values written through them skip the setters' checks, which is why Validate checks
// the same fields.
struct CharacterControllerFields {
    static constexpr auto slopeLimit = &CharacterController::slopeLimit_;
    static constexpr auto stepOffset = &CharacterController::stepOffset_;
    static constexpr auto skinWidth = &CharacterController::skinWidth_;
    static constexpr auto minMoveDistance = &CharacterController::minMoveDistance_;
};

NH_REGISTER(CharacterController, "CharacterController")
    .Base<CapsuleCollider>()
    .Field("slopeLimit", CharacterControllerFields::slopeLimit)
    .Field("stepOffset", CharacterControllerFields::stepOffset)
    .Field("skinWidth", CharacterControllerFields::skinWidth)
    .Field("minMoveDistance", CharacterControllerFields::minMoveDistance);

CharacterController::CharacterController() {
    radius_ = 0.5f;
    height_ = 2.0f;
}

void CharacterController::SetSlopeLimit(float degrees) {
    if (!std::isfinite(degrees)) return;
    // Limits above 90 are kept here, but MoveCharacter clamps them to 90 when it computes the
    // walkable normal.
    slopeLimit_ = Mathf::Clamp(degrees, 0.0f, 180.0f);
}
void CharacterController::SetStepOffset(float offset) {
    if (!std::isfinite(offset) || offset < 0) {
        Log::Warning("Physics: ", gameObject().name(), ": a step offset of ", offset, " was refused");
        return;
    }
    stepOffset_ = offset;
}
void CharacterController::SetSkinWidth(float width) {
    if (!std::isfinite(width) || width < 0) {
        Log::Warning("Physics: ", gameObject().name(), ": a skin width of ", width, " was refused");
        return;
    }
    skinWidth_ = width;
}
void CharacterController::SetMinMoveDistance(float distance) {
    if (std::isfinite(distance) && distance >= 0) minMoveDistance_ = distance;
}

CollisionFlags CharacterController::Move(Vector3 motion) {
    if (!std::isfinite(motion.x) || !std::isfinite(motion.y) || !std::isfinite(motion.z)) {
        Log::Warning("Physics: ", gameObject().name(), ": a character move that is not a number was refused");
        return flags_ = CollisionFlags::None;
    }
    // Ride along with the ground first, so the move starts where the platform has taken us.
    FollowGround();
    Transform& t = transform();
    const Vector3 start = t.position();
    const float dt = Time::deltaTime();
    // A move this short runs no sweep and leaves grounded_ and the ground anchor as they were, so
    // a character standing still stays grounded and keeps riding.
    if (motion.magnitude() < minMoveDistance_ || !isActiveAndEnabled()) {
        velocity_ = Vector3::zero();
        return flags_ = CollisionFlags::None;
    }
    auto& physics = detail::BulletWorld::Of(World::Current());
    physics.SyncIfStale();
    CharacterMoveSettings settings;
    settings.slopeLimit = slopeLimit_;
    settings.stepOffset = stepOffset_;
    settings.skinWidth = skinWidth_;
    // MoveCharacter lifts by the step offset only if the previous sweep ended grounded.
    settings.wasGrounded = grounded_;
    CapsuleSweep sweep = [&](Vector3 position, Vector3 direction, float distance, CapsuleSweepHit& hit) {
        return physics.SweepCapsule(*this, position, direction, distance, hit);
    };
    CharacterMoveResult result = MoveCharacter(start, motion, settings, sweep);
    t.SetPosition(result.position);
    physics.CharacterMoved(*this);
    flags_ = result.flags;
    grounded_ = result.grounded;
    // start was read after FollowGround, so velocity leaves out the ride: 0.1 units in 0.02 s
    // gives 5, however fast the platform moves.
    velocity_ = dt > 0 ? (result.position - start) / dt : Vector3::zero();
    groundTransform_ = nullptr;
    // A walkable slope touched only while sliding sideways sets grounded without a ground hit, so
    // there may be nothing to ride.
    if (grounded_ && result.ground.collider) {
        Collider* ground = result.ground.collider;
        Rigidbody* body = ground->attachedRigidbody();
        Transform& carrier = body ? body->transform() : ground->transform();
        groundTransform_ = &carrier;
        groundLocalPoint_ = carrier.InverseTransformPoint(result.position);
    }
    // Read back from the transform, because FollowGround compares it with a later reading within a
    // millionth of a unit.
    placedPosition_ = t.position();
    return flags_;
}

void CharacterController::Validate() {
    CapsuleCollider::Validate();
    auto check = [&](float& value, float fallback, const char* what) {
        if (std::isfinite(value) && value >= 0) return;
        Log::Warning("Physics: ", gameObject().name(), ": a ", what, " of ", value, " was refused");
        value = fallback;
    };
    check(slopeLimit_, 45, "slope limit");
    check(stepOffset_, 0.3f, "step offset");
    check(skinWidth_, 0.08f, "skin width");
    check(minMoveDistance_, 0.001f, "minimum move distance");
}

bool CharacterController::SimpleMove(Vector3 speed) {
    const float dt = Time::deltaTime();
    // speed.y is ignored. With gravity -10 and dt 0.02, airborne calls give fall speeds of -0.2,
    // then -0.4, until landing resets them to 0.
    simpleFallSpeed_ = grounded_ ? 0.0f : simpleFallSpeed_ + Physics::gravity().y * dt;
    Move(Vector3{speed.x, simpleFallSpeed_, speed.z} * dt);
    return grounded_;
}

void CharacterController::FollowGround() {
    if (!grounded_ || !isActiveAndEnabled()) return;
    Transform* ground = groundTransform_.Get();
    if (!ground) return;
    Transform& self = transform();
    if ((self.position() - placedPosition_).sqrMagnitude() > 1e-12f) {
        // Placed by game code since the last move: it no longer stands where it stood.
        groundTransform_ = nullptr;
        return;
    }
    // The stored local point goes through the ground's current transform, so a turning platform
    // also swings the character around; its own rotation is untouched.
    const Vector3 target = ground->TransformPoint(groundLocalPoint_);
    if ((target - self.position()).sqrMagnitude() < 1e-12f) return;
    self.SetPosition(target);
    placedPosition_ = self.position();
    detail::BulletWorld::Of(World::Current()).CharacterMoved(*this);
}

} // namespace nh
