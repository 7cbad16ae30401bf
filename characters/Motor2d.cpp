/*
 * Turns a wanted move into heading, ground contact, capsule height and animator parameters, then
 * turns the animator's motion into body movement. Move2d runs the first half in a fixed order:
 * heading, ground check, airborne forces, crouch, animator, each step reading what the one before
 * left in isGrounded and isCrouching. OnAnimatorMove is the second half, called through the hook
 * that SetAnimator installs. GroundCheckDistance is working state as well as a setting: ground
 * hits and airborne steps overwrite it, so Start keeps the original.
 */
#include "characters/Motor2d.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "engine/anim/Animator.h"
#include "engine/base/Mathf.h"
#include "engine/base/StringHash.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Time.h"

namespace Humanoid {

NH_REGISTER_ENUM_AS(Motor2dRootMotionType, Motor2d::RootMotionType, "Motor2d.RootMotionType",
                    {"Override", Motor2d::RootMotionType::Override}, {"On", Motor2d::RootMotionType::On},
                    {"Off", Motor2d::RootMotionType::Off});

NH_REGISTER(Motor2d, "Motor2d")
    .Field("GroundCheckDistance", &Motor2d::GroundCheckDistance)
    .Field("JumpPower", &Motor2d::JumpPower)
    .Field("GravityMultiplier", &Motor2d::GravityMultiplier)
    .Field("CantFall", &Motor2d::CantFall)
    .Field("RootMotion", &Motor2d::RootMotion)
    .Field("m_MovingTurnSpeed", &Motor2d::m_MovingTurnSpeed)
    .Field("m_StationaryTurnSpeed", &Motor2d::m_StationaryTurnSpeed)
    .Field("MoveSpeedMultiplier", &Motor2d::MoveSpeedMultiplier)
    .Field("m_AnimSpeedMultiplier", &Motor2d::m_AnimSpeedMultiplier)
    .Field("CrouchingLayers", &Motor2d::CrouchingLayers)
    .Field("RootMotionFallbackSpeed", &Motor2d::RootMotionFallbackSpeed)
    .Field("CrouchHeight", &Motor2d::CrouchHeight)
    .Field("animator", &Motor2d::animator)
    .Field("jumpSoundEvent", &Motor2d::jumpSoundEvent)
    .Field("landSoundEvent", &Motor2d::landSoundEvent)
    .Op("MoveSpeedMultiplierSet", &Motor2d::MoveSpeedMultiplierSet)
    .Op("ResetAnimatorVariables", &Motor2d::ResetAnimatorVariables);

namespace {

constexpr float GroundRayLift = 0.1f;
constexpr float AnimatorDamp = 0.1f;
constexpr float AirborneRisingRay = 0.01f;

} // namespace

// Turning the move into the body's frame makes z forward and x sideways, so atan2(x, z) is the
// angle still to turn. On level ground with an unrotated body, (3, 0, 4) is shortened to (0.6, 0,
// 0.8), giving a turn of about 0.64 and a forward amount of 0.8.
LocomotionStep StepFromMove(nh::Vector3 move, nh::Quaternion bodyRotation, nh::Vector3 groundNormal) {
    if (move.sqrMagnitude() > 1.0f) move = move.normalized();
    nh::Vector3 local = nh::Quaternion::Inverse(bodyRotation) * move;
    // The ground normal is given in world space; with a level body frame only its tilt matters.
    const nh::Vector3 normal = nh::Quaternion::Inverse(bodyRotation) * groundNormal;
    if (normal.sqrMagnitude() >= std::numeric_limits<float>::epsilon())
        local = nh::Vector3::ProjectOnPlane(local, normal.normalized());
    LocomotionStep step;
    step.localMove = local;
    step.turnAmount = std::atan2(local.x, local.z);
    // A move straight back would spin the body half round; it walks backwards instead.
    if (step.turnAmount == std::numbers::pi_v<float>) step.turnAmount = 0;
    step.forwardAmount = local.z;
    // A move with a backward part may ask for up to pi radians; the limit of 1 keeps the body from
    // whipping round while it backs away.
    if (step.forwardAmount < 0) step.turnAmount = std::clamp(step.turnAmount, -1.0f, 1.0f);
    return step;
}

// With the default rates of 180 and 360, a forward amount of 0.8 gives 324 degrees per second; a
// backward move counts as 0 and turns at the standing rate.
float TurnSpeed(float forwardAmount, float movingTurnSpeed, float stationaryTurnSpeed) {
    return stationaryTurnSpeed + (movingTurnSpeed - stationaryTurnSpeed) * nh::Mathf::Clamp01(forwardAmount);
}

// Other ground keeps its real normal, so StepFromMove lays the move along the slope.
GroundContact GroundFromHit(const std::string& tag, nh::Vector3 hitNormal) {
    if (tag == "GroundStairs") return {0.8f, nh::Vector3::up()};
    if (tag == "GroundGrass") return {0.7f, nh::Vector3::up()};
    return {0.5f, hitNormal};
}

nh::Rigidbody* Motor2d::body() const { return rigidbody_.Get(); }
nh::CapsuleCollider* Motor2d::capsule() const { return capsule_.Get(); }

void Motor2d::Awake() {
    forwardHash_ = nh::StringHash("Forward");
    turnHash_ = nh::StringHash("Turn");
    crouchHash_ = nh::StringHash("Crouch");
    onGroundHash_ = nh::StringHash("OnGround");
    jumpHash_ = nh::StringHash("Jump");
    pushHash_ = nh::StringHash("Push");
    jumpLegHash_ = nh::StringHash("JumpLeg");
}

void Motor2d::Start() {
    started_ = true;
    rigidbody_ = GetComponent<nh::Rigidbody>();
    capsule_ = GetComponent<nh::CapsuleCollider>();
    if (!animator) animator = GetComponent<nh::Animator>();
    SetAnimator(animator.Get());
    // Move2d turns the transform itself, so physics must not rotate the body as well.
    if (nh::Rigidbody* rb = rigidbody_.Get()) rb->SetFreezeRotation(true);
    OrigGroundCheckDistance = GroundCheckDistance;
    // The standing size is read before any crouch; ScaleCapsuleForCrouching restores it and
    // HeadroomBlocked measures with it.
    if (nh::CapsuleCollider* c = capsule_.Get()) {
        capsuleHeight_ = c->height();
        capsuleCenter_ = c->center();
    }
}

void Motor2d::SetAnimator(nh::Animator* newAni) {
    // A replaced animator loses its hook, otherwise two animators would move the same body.
    if (nh::Animator* old = animator.Get(); old && old != newAni) old->SetRootMotionHook(nullptr);
    animator = newAni;
    if (!newAni) return;
    // The hook takes every animated frame's motion; the animator itself moves nothing.
    newAni->SetRootMotionHook([self = nh::Ref<Motor2d>(this)](nh::Animator&) {
        if (Motor2d* motor = self.Get()) motor->OnAnimatorMove();
    });
}

void Motor2d::ResetAnimatorVariables() {
    nh::Animator* a = animator.Get();
    if (!a) return;
    a->SetFloat(forwardHash_, 0);
    a->SetFloat(turnHash_, 0);
    a->SetBool(crouchHash_, false);
    a->SetBool(onGroundHash_, true);
    a->SetBool(pushHash_, false);
}

void Motor2d::Move2d(nh::Vector3 move, bool crouch, bool /*jump*/) {
    // Until Start has run, the body, the capsule and the standing size have not been read.
    if (!started_) return;
    // Uses the normal found by the previous step's ground check, since this step's check comes
    // after the turn.
    const LocomotionStep step = StepFromMove(move, transform().rotation(), groundNormal_);
    turnAmount_ = step.turnAmount;
    ForwardAmount = step.forwardAmount;
    const float turnSpeed = TurnSpeed(ForwardAmount, m_MovingTurnSpeed, m_StationaryTurnSpeed);
    // The turn rate scales with the angle left, so the body eases into its heading: 0.64 radians
    // at 324 degrees per second over 0.02 s turns it about 4.2 degrees.
    const float degrees = turnAmount_ * turnSpeed * nh::Time::deltaTime();
    if (degrees != 0) transform().Rotate({0, degrees, 0});

    CheckGroundStatus();
    if (!isGrounded) HandleAirborneMovement();
    ScaleCapsuleForCrouching(crouch);
    PreventStandingInLowHeadroom();
    UpdateAnimator(step.localMove);
}

void Motor2d::CheckGroundStatus() {
    nh::RaycastHit hit;
    // Starting slightly above the feet keeps the ray from beginning inside the floor; a distance
    // of 0.5 therefore reaches 0.4 below the body's position.
    const nh::Vector3 origin = transform().position() + nh::Vector3::up() * GroundRayLift;
    if (nh::Physics::Raycast(origin, nh::Vector3::down(), hit, GroundCheckDistance)) {
        const std::string& tag = hit.collider->gameObject().tag();
        const GroundContact ground = GroundFromHit(tag, hit.normal);
        groundNormal_ = ground.normal;
        GroundCheckDistance = ground.checkDistance;
        isSliding = tag == "GroundSlide";
        // Tested before isGrounded is set, so the event fires once per landing and not on every
        // grounded step.
        if (!isGrounded) landSoundEvent.Invoke();
        isGrounded = true;
        if (nh::Animator* a = animator.Get()) a->applyRootMotion = true;
        GroundTag = tag;
        return;
    }
    // With CantFall a miss changes nothing: the last contact, normal and root motion setting stay
    // in force.
    if (CantFall) return;
    isGrounded = false;
    groundNormal_ = nh::Vector3::up();
    if (nh::Animator* a = animator.Get()) a->applyRootMotion = false;
}

void Motor2d::HandleAirborneMovement() {
    nh::Rigidbody* rb = rigidbody_.Get();
    if (!rb) return;
    const nh::Vector3 gravity = nh::Physics::gravity();
    // Adds only what goes beyond normal gravity: with a multiplier of 2 and a gravity of -10, the
    // extra is -10.
    rb->AddForce(gravity * GravityMultiplier - gravity);
    // While rising, the ray ends 0.09 above the body's position, so the floor just left cannot
    // ground it again at once. Falling brings back the full length for the landing.
    GroundCheckDistance = rb->velocity().y < 0 ? OrigGroundCheckDistance : AirborneRisingRay;
}

// Sweeps a sphere of half the capsule's radius upwards, always over the standing height, even
// while crouched. With radius 0.3 and height 1.8 it starts 0.15 up and travels 1.65. With no
// layers chosen, nothing ever blocks.
bool Motor2d::HeadroomBlocked() const {
    const nh::CapsuleCollider* c = capsule_.Get();
    const nh::Rigidbody* rb = rigidbody_.Get();
    if (!c || CrouchingLayers == 0) return false;
    const float r = c->radius() * Half;
    const nh::Vector3 from = (rb ? rb->position() : transform().position()) + nh::Vector3::up() * r;
    nh::RaycastHit hit;
    return nh::Physics::SphereCast(from, r, nh::Vector3::up(), hit, capsuleHeight_ - r, uint32_t(CrouchingLayers),
                                   nh::QueryTriggerInteraction::Ignore);
}

void Motor2d::ScaleCapsuleForCrouching(bool crouch) {
    nh::CapsuleCollider* c = capsule_.Get();
    if (isGrounded && crouch) {
        // The capsule follows the request even when isCrouching was already set from outside.
        if (!capsuleCrouched_ && c) {
            c->SetHeight(CrouchHeight);
            // Half the height as centre keeps the capsule's bottom at the body's origin: a height
            // of 0.4 is centred at 0.2.
            c->SetCenter({capsuleCenter_.x * Half, CrouchHeight * Half, capsuleCenter_.z * Half});
            capsuleCrouched_ = true;
        }
        isCrouching = true;
        return;
    }
    if (!capsuleCrouched_) return; // standing already; the headroom check below still runs
    // Standing up under a low ceiling would push the capsule into it, so the crouch holds and is
    // tried again on the next step.
    if (HeadroomBlocked()) {
        isCrouching = true;
        return;
    }
    if (c) {
        c->SetHeight(capsuleHeight_);
        c->SetCenter(capsuleCenter_);
    }
    capsuleCrouched_ = false;
    isCrouching = false;
}

void Motor2d::PreventStandingInLowHeadroom() {
    if (isCrouching) return;
    if (HeadroomBlocked()) isCrouching = true;
}

void Motor2d::UpdateAnimator(nh::Vector3 localMove) {
    nh::Animator* a = animator.Get();
    if (!a) return;
    const float dt = nh::Time::deltaTime();
    a->SetFloat(forwardHash_, ForwardAmount, AnimatorDamp, dt);
    a->SetFloat(turnHash_, turnAmount_, AnimatorDamp, dt);
    a->SetBool(crouchHash_, isCrouching);
    a->SetBool(onGroundHash_, isGrounded);
    if (!isGrounded) {
        if (const nh::Rigidbody* rb = rigidbody_.Get()) a->SetFloat(jumpHash_, rb->velocity().y);
    } else if (a->HasParameter(jumpLegHash_)) {
        // normalizedTime counts whole loops too, so only the fraction is kept: 3.4 plus the offset
        // 0.2 gives phase 0.6, in the second half of the cycle, and the sign turns negative.
        const float cycle = a->GetCurrentAnimatorStateInfo(0).normalizedTime + runCycleLegOffset;
        const float phase = nh::Mathf::Clamp01(cycle - std::floor(cycle));
        a->SetFloat(jumpLegHash_, ForwardAmount * (phase < Half ? 1.0f : -1.0f));
    }
    // The multiplier applies only to grounded movement, so idle and airborne clips play at normal
    // speed.
    a->speed = isGrounded && localMove.sqrMagnitude() > 0 ? m_AnimSpeedMultiplier : 1.0f;
}

void Motor2d::OnAnimatorMove() {
    nh::Animator* a = animator.Get();
    nh::Rigidbody* rb = rigidbody_.Get();
    const float dt = nh::Time::deltaTime();
    // A zero frame time, as in a pause, would divide by zero below.
    if (!a || !isGrounded || dt <= 0) return;
    if (RootMotion == RootMotionType::Off || physicsDriven) return;
    if (RootMotion == RootMotionType::On) {
        transform().SetPosition(transform().position() + a->deltaPosition());
        return;
    }
    if (!rb) return;
    nh::Vector3 v;
    if (a->hasRootMotion()) {
        // Distance over time gives a velocity: 0.03 m in a 0.02 s frame is 1.5 m/s before the
        // multiplier.
        v = a->deltaPosition() * MoveSpeedMultiplier / dt;
    } else {
        // No authored motion in the playing clips: walk at the forward blend times the preset's speed.
        const nh::Vector3 forward = transform().forward();
        v = nh::Vector3{forward.x, 0, forward.z}.normalized() *
            (a->GetFloat(forwardHash_) * RootMotionFallbackSpeed * MoveSpeedMultiplier);
    }
    // The vertical speed stays with physics; overwriting it would cancel gravity.
    v.y = rb->velocity().y;
    rb->SetVelocity(v);
}

} // namespace Humanoid
