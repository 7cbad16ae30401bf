#pragma once

#include <string>

#include "engine/base/Quaternion.h"
#include "engine/base/Vector3.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/reflect/SceneEvent.h"

namespace nh {
class Animator;
class CapsuleCollider;
class Rigidbody;
} // namespace nh

namespace Humanoid {

// What one locomotion step makes of a move vector, before anything is moved: the heading change and
// the forward blend. Free of the scene so the rules can be checked alone.
struct LocomotionStep {
    nh::Vector3 localMove; // the move in the body's frame, on the ground plane
    float turnAmount = 0;  // radians; a move straight back gives 0, not pi
    float forwardAmount = 0;
};
// `move` longer than 1 is shortened to 1; the ground normal is ignored when it is (nearly) zero.
LocomotionStep StepFromMove(nh::Vector3 move, nh::Quaternion bodyRotation, nh::Vector3 groundNormal);
// Degrees per second: the standing rate blended towards the moving rate by the forward amount (0..1).
float TurnSpeed(float forwardAmount, float movingTurnSpeed, float stationaryTurnSpeed);

// The ground a hit says the body stands on: stairs and grass are taken as flat with a longer ray, so
// a step or a tuft does not tip the body or drop it from the ground.
struct GroundContact {
    float checkDistance = 0.5f;
    nh::Vector3 normal = nh::Vector3::up();
};
GroundContact GroundFromHit(const std::string& tag, nh::Vector3 hitNormal);

// The locomotion motor of a walking character: turns a desired move into a heading, keeps the ground
// contact and the crouch height, and feeds the animator, whose root motion then moves the rigid body.
// The navigation controller calls Move2d once a frame; nothing else drives it.
//
// Rules callers rely on:
// - The body is the position authority: root motion sets the rigid body's horizontal velocity, and the
//   physics step moves it. A clip without root motion moves the body at "Forward" times
//   RootMotionFallbackSpeed, so a character whose animator has no authored motion still walks.
// - A crouch request shrinks the capsule whenever the capsule is still standing, however the crouch
//   was asked for (isCrouching may have been set from outside); standing up waits for headroom.
class Motor2d : public nh::Component {
public:
    enum class RootMotionType { Override = 0, On = 1, Off = 2 };

    float GroundCheckDistance = 0.5f;
    nh::Vector3 JumpPower{1.5f, 8, 1.5f};
    float GravityMultiplier = 2;
    bool CantFall = false;
    RootMotionType RootMotion = RootMotionType::Override;
    float m_MovingTurnSpeed = 360;
    float m_StationaryTurnSpeed = 180;
    float MoveSpeedMultiplier = 1;
    float m_AnimSpeedMultiplier = 1;
    int CrouchingLayers = 0;
    // m/s at "Forward" 1 for clips that carry no root motion (the navigation controller sets it from
    // the speed preset it applies).
    float RootMotionFallbackSpeed = 1;
    // Capsule sizes while crouched.
    float CrouchHeight = 0.4f;

    bool isCrouching = false;
    bool isGrounded = true;
    float ForwardAmount = 0;
    std::string GroundTag;
    bool isSliding = false;
    bool isPushing = false;
    // Physics has the body (a lunge): the animation's motion leaves its velocity alone.
    bool physicsDriven = false;
    nh::Vector3 moveInput;
    nh::Vector3 takeOff;

    nh::Ref<nh::Animator> animator; // a model on a child may be assigned; else the own object's
    nh::SceneEvent jumpSoundEvent;
    nh::SceneEvent landSoundEvent;

    // One locomotion step; the jump flag is carried for callers but no take-off is built.
    void Move2d(nh::Vector3 move, bool crouch, bool jump);
    void SetAnimator(nh::Animator* newAni);
    void MoveSpeedMultiplierSet(float value) { MoveSpeedMultiplier = value; }
    void ResetAnimatorVariables();

    float turnAmount() const { return turnAmount_; }
    nh::Vector3 groundNormal() const { return groundNormal_; }
    float origGroundCheckDistance() const { return OrigGroundCheckDistance; }
    bool capsuleCrouched() const { return capsuleCrouched_; }
    nh::Rigidbody* body() const;
    nh::CapsuleCollider* capsule() const;

    // The animator-move hook: root motion for this animated frame.
    virtual void OnAnimatorMove();

protected:
    void Awake() override;
    void Start() override;
    virtual void HandleAirborneMovement();

    void CheckGroundStatus();
    void ScaleCapsuleForCrouching(bool crouch);
    void PreventStandingInLowHeadroom();
    bool HeadroomBlocked() const;
    void UpdateAnimator(nh::Vector3 localMove);

    static constexpr float Half = 0.5f;
    float runCycleLegOffset = 0.2f;
    float OrigGroundCheckDistance = 0.5f;
    float capsuleHeight_ = 1.8f;
    nh::Vector3 capsuleCenter_{0, 0.9f, 0};
    float turnAmount_ = 0;
    nh::Vector3 groundNormal_ = nh::Vector3::up();
    bool capsuleCrouched_ = false;
    bool started_ = false;
    nh::Ref<nh::Rigidbody> rigidbody_;
    nh::Ref<nh::CapsuleCollider> capsule_;
    int forwardHash_ = 0, turnHash_ = 0, crouchHash_ = 0, onGroundHash_ = 0, jumpHash_ = 0, pushHash_ = 0,
        jumpLegHash_ = 0;
};

} // namespace Humanoid
