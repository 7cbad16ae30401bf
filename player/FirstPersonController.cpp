/*
 * Moves the player's body and head from input, in three endless loops that Start launches. The
 * frame loop turns the view, leans the head and notes jump presses and landings; the physics loop
 * reads the move axes and moves the capsule; the ground loop picks the footstep set. They meet in
 * shared fields: jumpInput passes from frame to physics step, and both write moveDir.y. Crouching,
 * standing and crawling change the capsule, speeds and head height the loops work with, using
 * heights measured in Start.
 */
#include "player/FirstPersonController.h"

#include <algorithm>
#include <cmath>

#include "core/hub/Message.h"
#include "core/input/MobileController.h"
#include "core/modes/DifficultyManager.h"
#include "core/save/SaveFile.h"
#include "core/tables/InputNames.h"
#include "core/tables/SaveKeys.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/base/Mathf.h"
#include "engine/base/Random.h"
#include "engine/input/InputSystem.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTweens.h"
#include "engine/time/Routine.h"
#include "engine/time/Scheduler.h"
#include "engine/time/Time.h"
#include "engine/tween/TransformTweens.h"
#include "player/fpsHealth.h"
#include "player/pReferences.h"

namespace OrsolinClone {

NH_REGISTER(FirstPersonController, "FirstPersonController")
    .Field("r", &FirstPersonController::r)
    .Field("isSwimming", &FirstPersonController::isSwimming)
    .Field("isUseLadder", &FirstPersonController::isUseLadder)
    .Field("ForceCrawl", &FirstPersonController::ForceCrawl)
    .Field("IgnoreFallDamage", &FirstPersonController::IgnoreFallDamage)
    .Field("canMove", &FirstPersonController::canMove)
    .Field("cantRun", &FirstPersonController::cantRun)
    .Field("energyCantRun", &FirstPersonController::energyCantRun)
    .Field("walkSpeed", &FirstPersonController::walkSpeed)
    .Field("runSpeed", &FirstPersonController::runSpeed)
    .Field("crouchSpeed", &FirstPersonController::crouchSpeed)
    .Field("runStepLength", &FirstPersonController::runStepLength)
    .Field("jumpSpeed", &FirstPersonController::jumpSpeed)
    .Field("stickToGroundForce", &FirstPersonController::stickToGroundForce)
    .Field("gravityMultiplier", &FirstPersonController::gravityMultiplier)
    .Field("canMouseLook", &FirstPersonController::canMouseLook)
    .Field("mouseLook", &FirstPersonController::mouseLook)
    .Field("useFovKick", &FirstPersonController::useFovKick)
    .Field("fovKickUpChange", &FirstPersonController::fovKickUpChange)
    .Field("fovKickUpDuration", &FirstPersonController::fovKickUpDuration)
    .Field("useHeadBob", &FirstPersonController::useHeadBob)
    .Field("useHeadBobSetting", &FirstPersonController::useHeadBobSetting)
    .Field("headBob", &FirstPersonController::headBob)
    .Field("itemBob", &FirstPersonController::itemBob)
    .Field("canJump", &FirstPersonController::canJump)
    .Field("jumpBob", &FirstPersonController::jumpBob)
    .Field("stepInterval", &FirstPersonController::stepInterval)
    .Field("itemStepInterval", &FirstPersonController::itemStepInterval)
    .Field("canCrouch", &FirstPersonController::canCrouch)
    .Field("canRun", &FirstPersonController::canRun)
    .Field("canMoveNeck", &FirstPersonController::canMoveNeck)
    .Field("CrouchToggleHold", &FirstPersonController::CrouchToggleHold)
    .Field("crouchTransitionDuration", &FirstPersonController::crouchTransitionDuration)
    .Field("crouchingLayers", &FirstPersonController::crouchingLayers)
    .Field("peakSpeed", &FirstPersonController::peakSpeed)
    .Field("peakDist", &FirstPersonController::peakDist)
    .Field("peakLayers", &FirstPersonController::peakLayers)
    .Field("hitGroundLayers", &FirstPersonController::hitGroundLayers)
    .Field("woodStepsVolume", &FirstPersonController::woodStepsVolume)
    .Field("mutedStepsVolume", &FirstPersonController::mutedStepsVolume)
    .Field("tileStepsVolume", &FirstPersonController::tileStepsVolume)
    .Field("grassStepsVolume", &FirstPersonController::grassStepsVolume)
    .Field("squishStepsVolume", &FirstPersonController::squishStepsVolume)
    .Field("audioSource", &FirstPersonController::audioSource)
    .Field("audioSourceJump", &FirstPersonController::audioSourceJump)
    .Field("audioSourceFallLand", &FirstPersonController::audioSourceFallLand)
    .Field("fallTimeDeath", &FirstPersonController::fallTimeDeath)
    .Field("fallDeathEvent", &FirstPersonController::fallDeathEvent)
    .Field("walkStepEvent", &FirstPersonController::walkStepEvent)
    .Field("runStepEvent", &FirstPersonController::runStepEvent)
    .Field("jumpLandEvent", &FirstPersonController::jumpLandEvent)
    .Field("acceleration", &FirstPersonController::acceleration)
    .Field("decceleration", &FirstPersonController::decceleration)
    .Op("Crouch", &FirstPersonController::Crouch)
    .Op("Stand", &FirstPersonController::Stand)
    .Op("StandOverride", &FirstPersonController::StandOverride)
    .Op("ReturnCrouch", &FirstPersonController::ReturnCrouch)
    .Op("CancelCrouch", &FirstPersonController::CancelCrouch)
    .Op("ForceCrouch", &FirstPersonController::ForceCrouch)
    .Op("EnableForceCrawl", &FirstPersonController::EnableForceCrawl)
    .Op("DisableForceCrawl", &FirstPersonController::DisableForceCrawl)
    .Op("ForceJump", &FirstPersonController::ForceJump)
    .Op("NegateFallDamage", &FirstPersonController::NegateFallDamage)
    .Op("SetFallTime", &FirstPersonController::SetFallTime)
    .Op("TemporaryDisableLandingSound", &FirstPersonController::TemporaryDisableLandingSound)
    .Op("PlayJumpSound", &FirstPersonController::PlayJumpSound)
    .Op("ResetLookBehind", &FirstPersonController::ResetLookBehind)
    .Op("MouseToggle", &FirstPersonController::MouseToggle)
    .Op("CantRun", &FirstPersonController::CantRun);

namespace {

constexpr float FallMeasureDelay = 0.35f; // seconds into a fall before its height is measured
constexpr float StandClearance = 2.0f;    // what must be free above the feet to stand up

bool IsHard() { return DifficultyManager::CurrentDifficulty == DifficultyLevel::Hard; }

} // namespace

FootstepSurface FootstepSurfaceOfTag(std::string_view tag) {
    if (tag == "GroundWood") return FootstepSurface::Wood;
    if (tag == "GroundTile") return FootstepSurface::Tile;
    if (tag == "GroundGrass") return FootstepSurface::Grass;
    if (tag == "GroundSquish") return FootstepSurface::Squish;
    return FootstepSurface::Muted; // "GroundCarpet", "GroundCement" and every other tag
}

nh::InputPlayer* FirstPersonController::input() const { return &nh::InputSystem::Of(nh::World::Current()).player(); }

// Without a capsule the body counts as not grounded, so callers need no null check of their own.
bool FirstPersonController::grounded() const {
    const nh::CharacterController* capsule = characterController.Get();
    return capsule && capsule->isGrounded();
}

nh::Transform* FirstPersonController::head() const {
    const pReferences* refs = r.Get();
    return refs ? refs->head.Get() : nullptr;
}

nh::Transform* FirstPersonController::itemHolder() const {
    const pReferences* refs = r.Get();
    return refs ? refs->itemHolder.Get() : nullptr;
}

void FirstPersonController::Awake() {
    if (!r) r = GetComponent<pReferences>();
    if (!characterController) characterController = GetComponent<nh::CharacterController>();
}

void FirstPersonController::OnEnable() {
    nh::InputPlayer* player = input();
    using Type = nh::InputActionEventType;
    // The ids are kept because removal goes by id. The lambdas hold a plain this, so they must be
    // taken out again before the body goes away.
    keyHandlers_ = {
        player->AddInputEventHandler([this](const auto&) { CrouchPressed(); }, Type::ButtonJustPressed,
                                     InputNames::Crouch),
        player->AddInputEventHandler([this](const auto&) { CrouchReleased(); }, Type::ButtonJustReleased,
                                     InputNames::Crouch),
        player->AddInputEventHandler([this](const auto&) { LookBehindPressed(); }, Type::ButtonJustPressed,
                                     InputNames::LookBehind),
        player->AddInputEventHandler([this](const auto&) { LookBehindReleased(); }, Type::ButtonJustReleased,
                                     InputNames::LookBehind),
    };
    Message::MouseLockToggleEvent.Add(this, &FirstPersonController::MouseToggle);
}

void FirstPersonController::OnDisable() {
    // While the game shuts down there may be no current world, and then no input to remove from.
    // The ids are dropped either way, so the next OnEnable starts with a fresh list.
    if (nh::World* world = nh::World::CurrentOrNull())
        for (int id : keyHandlers_) nh::InputSystem::Of(*world).player().RemoveInputEventHandler(id);
    keyHandlers_.clear();
    Message::MouseLockToggleEvent.Remove(this, &FirstPersonController::MouseToggle);
}

void FirstPersonController::Start() {
    // Worked out once: a crouchSpeed of 2 gives a crawl of 1.6, and a later change of crouchSpeed
    // does not alter it.
    CrawlSpeed = 0.8f * crouchSpeed;
    const pReferences* refs = r.Get();
    if (refs && refs->camera) camera = refs->camera;
    if (!camera) camera = GetComponentInChildren<nh::Camera>();
    nh::Transform* headTransform = head();
    nh::CharacterController* capsule = characterController.Get();
    // Returning here means that none of the loops below is started, so no step ever runs on a body
    // without a head or capsule.
    if (!headTransform || !capsule) {
        nh::Log::Error("FirstPersonController on ", gameObject().name(), ": ",
                       !capsule ? "no CharacterController on the object" : "pReferences has no head",
                       "; the body stays still");
        return;
    }
    // The rest position of the head, which UpdateCameraPosition eases back to when the bob stops.
    // It has to be read before anything leans, lowers or bobs the head.
    originalCameraPosition = newCameraPosition = headTransform->localPosition();
    headBob.Setup(*headTransform, stepInterval);
    if (nh::Transform* holder = itemHolder()) itemBob.Setup(*holder, itemStepInterval);
    isJumping = false;
    stepCycle = nextStep = 0;
    mouseLook.Init(transform(), *headTransform);

    // A note that the body measured its standing height, not a fault: it is logged as information, so that
    // every start does not report a warning that nothing caused.
    nh::Log::Info("Start height method");
    // Crouch and StandOverride size the capsule from this value and not from its present height,
    // so repeated crouching cannot shrink it further: 1.8 gives 0.9 crouched and 1.8 again
    // standing.
    characterControllerHeight = capsule->height();
    capsule->SetSkinWidth(0);
    headHeight = headTransform->localPosition().y;
    walkSpeedCurrent = walkSpeed;
    runSpeedCurrent = runSpeed;
    // Starting as grounded keeps the first frame on the floor from counting as a landing, with its
    // sound, head dip and event.
    previouslyGrounded = true;

    loops_.push_back(nh::Scheduler::RunLinked(GroundCheckLoop(), *this));
    // The delayed call holds copies of the references and not this body, so it unmutes whichever
    // sources still exist after half a second.
    std::vector<nh::Ref<nh::AudioSource>> sources{audioSource, audioSourceJump, audioSourceFallLand};
    loops_.push_back(nh::Scheduler::CallDelayed(0.5f, [sources] {
        for (const auto& source : sources)
            if (nh::AudioSource* s = source.Get()) s->SetMute(false);
    }));
    loops_.push_back(nh::Scheduler::RunLinked(FrameLoop(), *this));
    loops_.push_back(nh::Scheduler::RunLinked(PhysicsLoop(), *this, nh::Segment::FixedUpdate));
}

nh::Routine FirstPersonController::FrameLoop() {
    for (;;) {
        co_await nh::NextFrame();
        FrameStep();
    }
}

nh::Routine FirstPersonController::PhysicsLoop() {
    for (;;) {
        co_await nh::NextFrame(); // in the physics segment: the next fixed step
        PhysicsStep();
    }
}

nh::Routine FirstPersonController::GroundCheckLoop() {
    for (;;) {
        GroundCheck();
        co_await nh::NextFrame();
    }
}

void FirstPersonController::FrameStep() {
    nh::Transform* headTransform = head();
    if (!headTransform) return;
    if (canMouseLook) {
        const pReferences* refs = r.Get();
        mouseLook.LookRotation(transform(), *headTransform, refs ? refs->itemAni.Get() : nullptr);
        mouseLook.UpdateCursorLock();
    }
    // In water and on a ladder the rest is skipped, previouslyGrounded included, which keeps its
    // value until the body leaves them.
    if (isSwimming || isUseLadder) return;
    // Catches ForceCrawl being set directly as a field. EnableForceCrawl sets isCrouching, so this
    // does not fire again on the next frame.
    if (ForceCrawl && !isCrouching) EnableForceCrawl();
    peakCorner(input()->GetAxis(InputNames::LookPeak));
    // The landing check lies below this line too: with canJump off there is no landing sound, dip
    // or event.
    if (!canJump) return;
    // A press waits until a jump uses it, so one made in the air jumps again on landing.
    if (!jumpInput) jumpInput = input()->GetButtonDown(InputNames::Jump);
    const bool onGround = grounded();
    if (!previouslyGrounded && onGround) {
        jumpBob.Start(*this);
        PlayLandingSound();
        jumpLandEvent.Invoke();
        moveDir.y = 0;
        isJumping = false;
    }
    // Walking off an edge: moveDir.y still holds the downward push of the last grounded step.
    // Clearing it lets the fall begin at speed 0 instead of at stickToGroundForce. A jump is left
    // out because its upward speed sits in the same field.
    if (!onGround && !isJumping && previouslyGrounded) moveDir.y = 0;
    previouslyGrounded = onGround;
}

void FirstPersonController::PhysicsStep() {
    nh::CharacterController* capsule = characterController.Get();
    if (!capsule || !head()) return;
    const float dt = nh::Time::fixedDeltaTime();
    // One fall-death call per fall: the latch opens again once the body stands on something.
    if (capsule->isGrounded()) fallDeathFired = false;
    // A locked body still falls, so one that is stopped in the air reaches the floor. moveDir
    // keeps its x and z here, so it drifts on with its last sideways speed. ApplyFallDamage is not
    // called on this path; damage built up meanwhile waits for the first grounded step after
    // canMove returns.
    if (!canMove) {
        isMoving = false;
        if (!capsule->isGrounded()) {
            Falling();
            moveDir += nh::Physics::gravity() * gravityMultiplier * dt;
            currentGravity = {0, moveDir.y, 0};
            collisionFlags = capsule->Move(moveDir * dt);
        }
        return;
    }
    const float strafe = input()->GetAxis(InputNames::HorizontalMove);
    const float forward = input()->GetAxis(InputNames::VerticalMove);
    isMovingCheck(strafe, forward);
    if (isSwimming) SwimMovement(strafe, forward);
    if (isUseLadder) LadderMovement(strafe, forward);
    float speed = 0;
    // Also runs in water and on a ladder, where it updates the run state and the smoothed x and z
    // but returns before moving the capsule; SwimMovement or LadderMovement has already done that.
    GroundMovement(strafe, forward, speed);
    if (!isSwimming && !isUseLadder) {
        ProgressStepCycle(speed);
        UpdateCameraPosition(speed);
    }
}

void FirstPersonController::isMovingCheck(float strafe, float forward) { isMoving = strafe != 0 || forward != 0; }

void FirstPersonController::GroundMovement(float strafe, float forward, float& speed) {
    nh::CharacterController& capsule = *characterController.Get();
    const float dt = nh::Time::fixedDeltaTime();
    const bool runInput =
        MobileController::isTouchControls ? MobileController::IsRunning : input()->GetButton(InputNames::Run);
    // canRun is the mode machine's "running allowed"; cantRun and energyCantRun are the meters'.
    isRunning = runInput && canRun && !cantRun;
    if (energyCantRun) isRunning = false;
    speed = isRunning ? runSpeedCurrent : walkSpeedCurrent;
    if (forward < 0) speed = walkSpeedCurrent; // backwards at walking speed, isRunning left as it is

    inputDir = {strafe, forward};
    // Keeps a diagonal from counting as more than one full key: (1, 1) has length 1.41 and becomes
    // (0.71, 0.71). Shorter input is left as it is.
    if (inputDir.sqrMagnitude() > 1) inputDir = inputDir.normalized();

    if (useFovKick) {
        // Needs real movement as well as the run key, so running against a wall does not widen the
        // view. isFovKickUp lets each change start its tween once instead of on every physics
        // step.
        if (capsule.velocity().sqrMagnitude() > 0 && isRunning) {
            if (!isFovKickUp) fovKickUpIncrease();
        } else if (isFovKickUp) {
            fovKickUpDecrease();
        }
    }

    nh::Transform& body = transform();
    nh::Vector3 desired = body.forward() * inputDir.y + body.right() * inputDir.x;
    // Along the ground under the capsule. Cast from the capsule's middle so the ground is not missed by
    // starting inside it, and past the body's own layer: a cast starting inside its own capsule would
    // report nothing and cost a penetration solve every step.
    nh::RaycastHit hit;
    // The sphere's centre travels half the capsule's height, so its underside ends one radius
    // below the feet. With height 1.8 and radius 0.3 it reaches 1.2 below the middle, enough to
    // find a slope that falls away.
    const float half = capsule.height() * 0.5f;
    const nh::Vector3 middle = body.position() + body.rotation() * capsule.center();
    const uint32_t notSelf = ~nh::LayerMask::Bit(gameObject().layer());
    // Without input there is no direction to project: the cast is skipped.
    if (desired.sqrMagnitude() > 0 &&
        nh::Physics::SphereCast(middle, capsule.radius(), nh::Vector3::down(), hit, half, notSelf,
                                nh::QueryTriggerInteraction::Ignore) &&
        hit.collider != &capsule)
        desired = nh::Vector3::ProjectOnPlane(desired, hit.normal);
    // Only the direction is left after this, so a stick pushed to 0.3 moves as fast as one pushed
    // to 1. On a slope part of the unit length is vertical: straight up 30 degrees, x and z
    // together carry 0.87 of the speed.
    desired = desired.magnitude() > 0.00001f ? desired.normalized() : nh::Vector3::zero();

    newMove.x = desired.x * speed;
    newMove.z = desired.z * speed;
    // Chosen for each world axis by whether there is a speed to reach on it. Each step covers a
    // share of the remaining gap: with a rate of 10 and a step of 0.02 it is a fifth, so going
    // from 0 to 5 gives 1, then 1.8. The clamp stops a high rate from overshooting.
    const float rateX = newMove.x != 0 ? acceleration : decceleration;
    const float rateZ = newMove.z != 0 ? acceleration : decceleration;
    moveDir.x = prevMove.x + (newMove.x - prevMove.x) * nh::Mathf::Clamp01(nh::Time::deltaTime() * rateX);
    moveDir.z = prevMove.z + (newMove.z - prevMove.z) * nh::Mathf::Clamp01(nh::Time::deltaTime() * rateZ);
    // Only x and z of this are read back; the vertical speed is not smoothed.
    prevMove = moveDir;

    if (isSwimming || isUseLadder) return;

    if (capsule.isGrounded()) {
        fallHeight = 0;
        gotPeakHeight = false;
        currentGravity = nh::Vector3::zero();
        // A steady push downwards keeps the capsule in contact on slopes and steps. Without it,
        // walking downhill would keep leaving the ground and start short falls.
        moveDir.y = -stickToGroundForce;
        // Comes after the push so that the jump speed replaces it. Clearing jumpInput uses up the
        // press; otherwise the body would jump again on each landing.
        if (jumpInput && canJump) {
            moveDir.y = jumpSpeed;
            PlayJumpSound();
            jumpInput = false;
            isJumping = true;
        }
        // Works from fallDamageBuildUp, which Falling has already filled in, so clearing
        // fallHeight above loses no damage.
        ApplyFallDamage();
        fallTime = 0;
    } else {
        Falling();
        // The fall speed adds up step by step: with gravity -9.81, a multiplier of 2 and a step of
        // 0.02, moveDir.y drops by about 0.39 each time.
        moveDir += nh::Physics::gravity() * gravityMultiplier * dt;
        currentGravity = {0, moveDir.y, 0};
    }
    collisionFlags = capsule.Move(moveDir * dt);
    movingSpeed = 2 * capsule.velocity().magnitude();
}

void FirstPersonController::Falling() {
    // Reached while canMove is off, since GroundMovement returns before its own call in water or
    // on a ladder. A fall that ends there leaves no damage behind.
    if (isSwimming || isUseLadder) {
        fallHeight = fallDamageBuildUp = fallTime = 0;
        gotPeakHeight = false;
        return;
    }
    if (IsHard()) {
        // The time counts only on Hard, so unless fallTime is set from elsewhere the fall-death
        // event below is limited to Hard as well.
        fallTime += nh::Time::deltaTime();
        if (fallTime >= FallMeasureDelay && !gotPeakHeight) {
            nh::Transform& body = transform();
            nh::RaycastHit hit;
            // Measures the distance to the ground on each step and keeps the largest. If the first
            // result is 6 and the next 5.8, the body is on its way down: fallHeight stays 6 and
            // the measuring ends. In a jump that is still rising the value grows until the top.
            if (nh::Physics::Raycast(body.position(), -body.up(), hit, 9999.0f, uint32_t(hitGroundLayers),
                                     nh::QueryTriggerInteraction::Ignore)) {
                if (hit.distance < fallHeight) gotPeakHeight = true;
                if (hit.distance > fallHeight) fallHeight = hit.distance;
            }
            // Below 4 nothing builds up; 4 gives 20 and 8 gives 40. From 9 on the second line
            // replaces the result with 100.
            if (fallHeight >= 4) fallDamageBuildUp = 5 * fallHeight;
            if (fallHeight >= 9) fallDamageBuildUp = 100;
        }
    }
    // fallTime stays above the limit for the rest of the fall, so the latch is what keeps the
    // event from firing on every step. PhysicsStep opens it on the ground.
    if (fallTime > fallTimeDeath && !fallDeathFired) {
        fallDeathFired = true;
        fallDeathEvent.Invoke();
    }
}

void FirstPersonController::ApplyFallDamage() {
    if (isSwimming || isUseLadder) {
        fallDamageBuildUp = fallHeight = fallTime = 0;
        gotPeakHeight = false;
        return;
    }
    if (IgnoreFallDamage || !IsHard() || fallDamageBuildUp <= 0) return;
    nh::Log::Info("FALL DAMAGE: ", fallDamageBuildUp);
    const pReferences* refs = r.Get();
    if (fpsHealth* health = refs ? refs->fpsHealth.Get() : nullptr) health->DamageLessShake(fallDamageBuildUp);
    // Cleared even when no health component was found, so one fall is never charged on a second
    // grounded step.
    fallDamageBuildUp = fallHeight = fallTime = 0;
    gotPeakHeight = false;
}

// In water and on a ladder a touch stick counts as full input in its direction; the input never exceeds length 1.
void FirstPersonController::SetClimbOrSwimInput(float& strafe, float& forward) {
    if (MobileController::isTouchControls) {
        // A touch axis of 0.005 becomes 0.5, and anything from 0.01 up counts as 1. The sign is
        // kept.
        strafe = nh::Mathf::Clamp(strafe * 100, -1.0f, 1.0f);
        forward = nh::Mathf::Clamp(forward * 100, -1.0f, 1.0f);
    }
    inputDir = {strafe, forward};
    if (inputDir.sqrMagnitude() > 1) inputDir = inputDir.normalized();
}

void FirstPersonController::SwimMovement(float strafe, float forward) {
    nh::CharacterController& capsule = *characterController.Get();
    const float dt = nh::Time::fixedDeltaTime();
    SetClimbOrSwimInput(strafe, forward);
    if (logSwimInput) nh::Log::Info("INPUT: ", strafe, " ~ ", forward);
    // Lets the speed of a fall into the water die away instead of stopping dead: with a step of
    // 0.02 it loses 30 percent each time, so -10 becomes -7 and then -4.9.
    currentGravity += (nh::Vector3::zero() - currentGravity) * nh::Mathf::Clamp01(nh::Time::deltaTime() * 15);
    const nh::Vector3 gravityStep = nh::Physics::gravity() * gravityMultiplier * dt;
    // gravityStep points down, so holding Jump rises at the full step and letting go sinks at half
    // of it.
    const nh::Vector3 buoyancy = input()->GetButton(InputNames::Jump) ? -gravityStep : gravityStep * 0.5f;
    const nh::Transform& headTransform = *head();
    // Along the head's view: looking up or down swims up or down.
    const nh::Vector3 velocity =
        headTransform.forward() * inputDir.y + headTransform.right() * inputDir.x + buoyancy + currentGravity;
    // Sinking or rising without a move key also counts as moving, as long as the body is off the
    // floor.
    if (velocity.sqrMagnitude() >= 1e-10f && !capsule.isGrounded()) isMoving = true;
    // Uses walkSpeed and not walkSpeedCurrent, so being crouched does not slow swimming. The
    // factor scales the whole velocity, sinking and rising included.
    collisionFlags = capsule.Move(velocity * dt * walkSpeed * 0.6f);
}

void FirstPersonController::LadderMovement(float strafe, float forward) {
    nh::CharacterController& capsule = *characterController.Get();
    const float dt = nh::Time::fixedDeltaTime();
    SetClimbOrSwimInput(strafe, forward);
    // Drops the speed of a fall at once, so taking hold of a ladder stops the body; in water it
    // fades out instead.
    currentGravity = nh::Vector3::zero();
    const float speed = walkSpeedCurrent;
    const nh::Vector3 gravityStep = nh::Physics::gravity() * gravityMultiplier * dt;
    const bool jumpHeld = input()->GetButton(InputNames::Jump);
    nh::Vector3 vertical;
    // On mobile the body hangs still until Jump is held. Elsewhere it slides down by itself, and
    // Jump carries it up at the same rate: with gravity -9.81, a multiplier of 2 and a step of
    // 0.02, about 1.57 either way.
    if (MobileController::IsMobile())
        vertical = jumpHeld ? gravityStep * -4.0f : nh::Vector3::zero();
    else
        vertical = gravityStep * (jumpHeld ? -4.0f : 4.0f);
    const nh::Transform& headTransform = *head();
    // Follows the head's view, so looking up and pressing forward climbs and looking down
    // descends. The speed here is walkSpeedCurrent, which a crouch lowers.
    const nh::Vector3 velocity =
        (headTransform.forward() * inputDir.y + headTransform.right() * inputDir.x) * speed + vertical + currentGravity;
    if (velocity.sqrMagnitude() >= 1e-10f && !capsule.isGrounded()) isMoving = true;
    collisionFlags = capsule.Move(velocity * dt);
}

void FirstPersonController::ProgressStepCycle(float speed) {
    const nh::CharacterController& capsule = *characterController.Get();
    const float dt = nh::Time::fixedDeltaTime();
    // Adds the real speed and the wanted speed. At 5 each and a step of 0.02 the cycle gains 0.2,
    // so a stepInterval of 5 gives a footstep about every 25 steps, or half a second. Input is
    // required too, so a body that is merely pushed or sliding makes no steps.
    if (capsule.velocity().sqrMagnitude() > 0 && inputDir.sqrMagnitude() > 0)
        stepCycle += (capsule.velocity().magnitude() + speed * (isRunning ? runStepLength : 1.0f)) * dt;
    if (stepCycle <= nextStep) return;
    // Moved on before the crouch check, so silent steps do not pile up and sound the moment the
    // body stands.
    nextStep = stepCycle + stepInterval;
    if (isCrouching) return; // crouched steps are silent
    if (!isRunning) {
        PlayFootStepAudio(1);
        walkStepEvent.Invoke();
    } else {
        PlayFootStepAudio(4);
        runStepEvent.Invoke();
    }
}

void FirstPersonController::UpdateCameraPosition(float speed) {
    headbobSpeed = speed * 1.8f;
    // While leaning, peakCorner places the head; a bob written here as well would pull it back to
    // the middle.
    if (!useHeadBob || !useHeadBobSetting || isPeaking) return;
    nh::Transform& headTransform = *head();
    // Grounded, moveDir.y holds -stickToGroundForce: with the house's 10 the length passes 10 exactly
    // when the body moves sideways at all.
    mag = moveDir.magnitude() - 10;
    // Rounding can leave the length a hair above 10 while standing still, which would otherwise
    // start the bob.
    if (nh::Mathf::Approximately(mag, 0)) mag = 0;
    if (mag > 0) {
        bobMultiplier = 1;
    } else {
        if (bobMultiplier > 0) bobMultiplier *= 0.8f;
        if (bobMultiplier <= 0.0001f) bobMultiplier = 0;
    }
    if (mag > 0 && grounded()) {
        const float bobSpeed = (mag + headbobSpeed * (isRunning ? runStepLength : 1.0f)) * bobMultiplier;
        headTransform.SetLocalPosition(headBob.DoHeadBob(bobSpeed));
        if (nh::Transform* holder = itemHolder()) holder->SetLocalPosition(itemBob.DoHeadBob(bobSpeed));
        // Remembers the bobbed height, so when the bob stops the head eases back from there
        // instead of jumping to its rest height.
        newCameraPosition.y = headTransform.localPosition().y;
    } else {
        // Closes three times the step time of the gap: with 0.02 that is 6 percent per step.
        newCameraPosition.y = nh::Mathf::Lerp(newCameraPosition.y, originalCameraPosition.y,
                                              nh::Mathf::Clamp01(nh::Time::deltaTime() * 3));
    }
    // The landing dip is taken off only as the height is written and never stored in
    // newCameraPosition, so it cannot add up over several steps.
    headTransform.SetLocalPosition({headTransform.localPosition().x, newCameraPosition.y - jumpBob.Offset(), 0});
}

void FirstPersonController::peakCorner(float axis) {
    nh::Transform* headTransform = head();
    if (!headTransform) return;
    // A locked neck counts as no lean at all, so a head that is already out glides back instead of
    // staying there.
    const float value = canMoveNeck ? axis : 0.0f;
    const float dt = nh::Time::deltaTime();
    const nh::Vector3 local = headTransform->localPosition();
    if (value != 0) {
        isPeaking = true;
        nh::Transform& body = transform();
        const nh::Vector3 p = body.position();
        // Starts on the body's axis at head height, not at the head itself, so the measured
        // distance to a wall does not shrink as the head moves out.
        const nh::Vector3 origin{p.x, p.y + local.y, p.z};
        const nh::Vector3 side = value > 0 ? body.right() : -body.right();
        nh::RaycastHit hit;
        // A wall in reach sets how far the head may go. With peakDist 0.5 and a full lean the ray
        // is 1 long; a wall at 0.4 gives a peak of 0.3 and a target of 0.15, well short of it. A
        // wall nearer than 0.1 makes peak negative and moves the head slightly away. With nothing
        // in reach, peak drifts back towards 1.
        if (nh::Physics::Raycast(origin, side, hit, 2 * std::fabs(value * peakDist), uint32_t(peakLayers),
                                 nh::QueryTriggerInteraction::Ignore))
            peak = hit.distance - 0.1f;
        else
            peak += (1 - peak) * nh::Mathf::Clamp01(dt);
    } else {
        isPeaking = false;
        peak += (1 - peak) * nh::Mathf::Clamp01(dt);
    }
    const nh::Vector3 target{value * peak * peakDist, local.y, 0};
    // The clamped share means a long frame ends exactly on the target and does not swing past it.
    headTransform->SetLocalPosition(nh::Vector3::Lerp(local, target, nh::Mathf::Clamp01(peakSpeed * dt)));
}

void FirstPersonController::GroundCheck() {
    nh::CharacterController* capsule = characterController.Get();
    nh::Transform& body = transform();
    // From the capsule's middle, so a ray starting on the floor's surface cannot miss it.
    const nh::Vector3 origin = capsule ? body.position() + body.rotation() * capsule->center() : body.position();
    const int groundLayer = nh::LayerMask::NameToLayer("Ground");
    // A project without this layer gives a negative index, which cannot be turned into a mask bit.
    // The last surface then stays in use.
    if (groundLayer < 0) return;
    nh::RaycastHit hit;
    // The range is unlimited, so the surface is known in the air too and the first step after a
    // landing already has the right sound. Finding nothing keeps the previous surface.
    if (nh::Physics::Raycast(origin, -body.up(), hit, nh::Mathf::Infinity, nh::LayerMask::Bit(groundLayer),
                             nh::QueryTriggerInteraction::Ignore) &&
        hit.collider)
        SetFootstepSurface(hit.collider->tag());
}

void FirstPersonController::SetFootstepSurface(std::string_view tag) {
    // Only a pointer to one of the member lists changes hands, so running this every frame copies
    // no sounds. List and volume are set together and must stay a pair.
    switch (FootstepSurfaceOfTag(tag)) {
    case FootstepSurface::Wood: footstepSounds = &woodSteps, footstepsVolumeNormal = woodStepsVolume; break;
    case FootstepSurface::Tile: footstepSounds = &tileSteps, footstepsVolumeNormal = tileStepsVolume; break;
    case FootstepSurface::Grass: footstepSounds = &grassSteps, footstepsVolumeNormal = grassStepsVolume; break;
    case FootstepSurface::Squish: footstepSounds = &squishSteps, footstepsVolumeNormal = squishStepsVolume; break;
    case FootstepSurface::Muted: footstepSounds = &mutedSteps, footstepsVolumeNormal = mutedStepsVolume; break;
    }
}

void FirstPersonController::PlayFootStepAudio(float volumeFactor) {
    if (!grounded()) return;
    nh::AudioSource* source = audioSource.Get();
    if (!source || !footstepSounds) return;
    // Set on the source for each step because the surface or the gait may have changed. Running
    // passes a factor of 4, so a surface volume of 0.1 plays at 0.4.
    source->volume = footstepsVolumeNormal * volumeFactor;
    auto* clip = PickFootstep(*footstepSounds, [](int count) { return nh::Random::Range(0, count); });
    if (clip && *clip) source->PlayOneShot(*clip);
}

void FirstPersonController::PlayJumpSound() {
    if (nh::AudioSource* source = audioSourceJump.Get()) source->Play();
}

void FirstPersonController::PlayLandingSound() {
    // Good for one landing only: the flag is used up here and the next landing is heard again.
    if (tempDisableLandingSound) {
        tempDisableLandingSound = false;
        return;
    }
    if (nh::AudioSource* source = audioSourceFallLand.Get()) source->Play();
    // Puts the next footstep a short way off, so that it does not sound on top of the landing.
    nextStep = stepCycle + 0.5f;
}

void FirstPersonController::SetCapsule(float height, float centreY) {
    nh::CharacterController* capsule = characterController.Get();
    if (!capsule) return;
    capsule->SetHeight(height);
    capsule->SetCenter({0, centreY, 0});
}

void FirstPersonController::MoveHeadTo(float height, bool headBobAfter) {
    nh::Transform* headTransform = head();
    if (!headTransform) return;
    // Replaces the stored handle without stopping the tween behind it. Two tweens on the same
    // height would fight, so Crouch, StandOverride and EnableForceCrawl kill the old one before
    // they call this.
    moveHeadTween = nh::TweenLocalMoveY(*headTransform, height, crouchTransitionDuration);
    if (headBobAfter) {
        nh::Ref<FirstPersonController> self(*this);
        // The bob writes the head's height as well, so it is switched back on only once the tween
        // has arrived, and only if the player's setting allows it.
        moveHeadTween.OnComplete([self] {
            if (FirstPersonController* body = self.Get())
                if (body->useHeadBobSetting) body->useHeadBob = true;
        });
    }
}

void FirstPersonController::Crouch() {
    isCrouching = true;
    // Both speeds are lowered, so the run key makes no difference while crouched.
    walkSpeedCurrent = runSpeedCurrent = crouchSpeed;
    const nh::CharacterController* capsule = characterController.Get();
    // Height and centre shrink together to keep the feet in place: a standing height of 1.8
    // becomes 0.9, and a centre at 0.45 spans 0 to 0.9 above the feet.
    SetCapsule(characterControllerHeight * 0.5f, (capsule ? capsule->skinWidth() : 0) + 0.45f);
    moveHeadTween.Kill();
    MoveHeadTo(headHeight * 0.5f, false);
    // Otherwise the bob would write the head's height on each physics step and undo the tween.
    useHeadBob = false;
}

void FirstPersonController::Stand() {
    nh::Transform& body = transform();
    // A single ray from the feet upwards. When it hits, nothing changes and isCrouching stays
    // true, which is how callers can tell that the body did not get up.
    if (nh::Physics::Raycast(body.position(), body.up(), StandClearance, uint32_t(crouchingLayers),
                             nh::QueryTriggerInteraction::Ignore))
        return; // refused: something is in the way above
    StandOverride();
}

// Stands up without looking at the space above; Stand is the checked way in.
void FirstPersonController::StandOverride() {
    isCrouching = false;
    walkSpeedCurrent = walkSpeed;
    runSpeedCurrent = runSpeed;
    const nh::CharacterController* capsule = characterController.Get();
    // The counterpart of the crouched capsule: a height of 1.8 with its centre at 0.9 again has
    // its underside at the feet.
    SetCapsule(characterControllerHeight, (capsule ? capsule->skinWidth() : 0) + 0.9f);
    moveHeadTween.Kill();
    MoveHeadTo(headHeight, true);
}

// Moves only the head to the height that fits the present posture. Capsule and speeds are left
// alone, so it does not change whether the body is crouched.
void FirstPersonController::ReturnCrouch() {
    if (isCrouching) {
        MoveHeadTo(headHeight * 0.5f, false);
        useHeadBob = false;
    } else {
        MoveHeadTo(headHeight, true);
    }
}

// Stops the head wherever it is. The capsule changed at once when the crouch began and is not
// turned back.
void FirstPersonController::CancelCrouch() { moveHeadTween.Kill(); }

void FirstPersonController::ForceCrouch() {
    // A second call would restart the head tween and put a crawling body back to crouch speed.
    if (!isCrouching) Crouch();
}

void FirstPersonController::EnableForceCrawl() {
    ForceCrawl = true;
    // Counts as crouched too, so footsteps stay silent and FrameStep does not call this again.
    isCrouching = true;
    walkSpeedCurrent = runSpeedCurrent = CrawlSpeed;
    const nh::CharacterController* capsule = characterController.Get();
    SetCapsule(characterControllerHeight * 0.5f, (capsule ? capsule->skinWidth() : 0) + 0.45f);
    moveHeadTween.Kill();
    // The capsule is the same as in a crouch; only the head goes lower. With a head height of 1.5
    // that is 0.5 instead of 0.75.
    MoveHeadTo(headHeight / 3.0f, false);
    useHeadBob = false;
}

void FirstPersonController::DisableForceCrawl() {
    ForceCrawl = false;
    // Ends in a crouch and not upright: getting up from there goes through Stand, which checks the
    // space above.
    Crouch();
    walkSpeedCurrent = runSpeedCurrent = crouchSpeed;
}

// A jump like the key's: without isJumping the next frame's floor check, still seeing the body as
// grounded before it left (swimming skips that check), would cancel the upward speed at once.
void FirstPersonController::ForceJump() {
    moveDir.y = jumpSpeed;
    isJumping = true;
}

void FirstPersonController::NegateFallDamage() {
    // A new call starts the three seconds again; the older routine would otherwise end first and
    // switch the measuring back on too early.
    if (negateFallDamage_) StopRoutine(negateFallDamage_);
    negateFallDamage_ = StartRoutine(NegateFallDamageRoutine());
}

nh::Routine FirstPersonController::NegateFallDamageRoutine() {
    const float start = nh::Time::time();
    while (nh::Time::time() - start < 3.0f) {
        // Clears at the end of each frame, after its physics steps, so a fall can gather at most
        // one frame's worth of values.
        co_await nh::EndOfFrame();
        fallHeight = fallDamageBuildUp = fallTime = 0;
        gotPeakHeight = true; // nothing is measured meanwhile
    }
    fallHeight = fallDamageBuildUp = fallTime = 0;
    // Opens the measuring again. A body still falling now is judged only by the height left below
    // it.
    gotPeakHeight = false;
}

void FirstPersonController::CrouchPressed() {
    if (ForceCrawl || !canCrouch) return;
    if (isCrouching)
        Stand();
    else
        Crouch();
    // Sends the state as it really is: when Stand was refused for lack of space, listeners are
    // told that the body is still crouched.
    Message::CrouchingPlayer.Raise(isCrouching);
}

void FirstPersonController::CrouchReleased() {
    // With CrouchToggleHold off the key has to be held, so letting go stands up. If something is
    // in the way, the body stays down and the next press tries to stand again.
    if (!ForceCrawl && !CrouchToggleHold && canCrouch) Stand();
}

void FirstPersonController::LookBehindPressed() {
    if (!canMoveNeck) return;
    if (nh::Camera* cam = camera.Get()) {
        turnHeadTween.Kill();
        // Turns the camera and not the body or the head, so walking goes on in the old direction
        // while looking back.
        turnHeadTween = nh::TweenLocalRotate(cam->transform(), {0, 160, 0}, 0.5f);
    }
}

void FirstPersonController::LookBehindReleased() {
    // ResetLookBehind has no such check of its own, so other code can still turn the camera
    // forward while the neck is locked.
    if (canMoveNeck) ResetLookBehind();
}

void FirstPersonController::ResetLookBehind() {
    if (nh::Camera* cam = camera.Get()) {
        turnHeadTween.Kill();
        turnHeadTween = nh::TweenLocalRotate(cam->transform(), {0, 0, 0}, 0.5f);
    }
}

void FirstPersonController::fovKickUpIncrease() {
    isFovKickUp = true;
    fovTween.Kill();
    // Stays 70 when the configuration holds no value. Starting from the saved angle and not the
    // camera's present one keeps interrupted kicks from adding up: 70 with a change of 5 always
    // aims at 75.
    float fov = 70;
    SaveFile::GetConfig().TryLoad(SaveKeys::fovCam, fov);
    if (nh::Camera* cam = camera.Get()) fovTween = nh::TweenFieldOfView(*cam, fov + fovKickUpChange, fovKickUpDuration);
}

void FirstPersonController::fovKickUpDecrease() {
    isFovKickUp = false;
    fovTween.Kill();
    float fov = 70;
    SaveFile::GetConfig().TryLoad(SaveKeys::fovCam, fov);
    // Goes back to the angle saved now, so a setting changed during the run takes effect here.
    if (nh::Camera* cam = camera.Get()) fovTween = nh::TweenFieldOfView(*cam, fov, fovKickUpDuration);
}

void FirstPersonController::MouseToggle(bool flag) { mouseLook.SetCursorLock(flag); }

// movingSpeed is twice the real speed, and the result never falls below the floor for the posture:
// standing still gives 4, or 2.5 crouched, and moving at 3 gives 6.
float FirstPersonController::GetSpeed_AimOffset() const { return std::max(movingSpeed, isCrouching ? 2.5f : 4.0f); }

} // namespace OrsolinClone
