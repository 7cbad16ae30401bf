#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "core/input/PlayerInputSeams.h"
#include "engine/base/Vector2.h"
#include "engine/base/Vector3.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/reflect/SceneEvent.h"
#include "engine/time/RoutineHandle.h"
#include "engine/tween/Tween.h"
#include "player/CurveControlledBob.h"
#include "player/MouseLook.h"

namespace nh {
class AudioClip;
class AudioSource;
class Camera;
class CharacterController;
class InputPlayer;
class Routine;
class Transform;
} // namespace nh

namespace OrsolinClone {

class pReferences;

// Where the footsteps of a floor come from: the clip list and its volume.
enum class FootstepSurface { Wood, Muted, Tile, Grass, Squish };
// The surface of a floor collider's tag; any tag not named gives muted steps.
FootstepSurface FootstepSurfaceOfTag(std::string_view tag);

// Picks the footstep clip to play from `clips` and moves it to the front, so the clip just played is
// never picked twice in a row. Null for an empty list; a list of one clip always plays that clip.
// `draw(count)` returns an index uniformly from 0 to count - 1.
template <class Clip, class Draw>
Clip* PickFootstep(std::vector<Clip>& clips, Draw&& draw);

// The player's first-person body: moves the character-controller capsule (walk, run, backwards at
// walking speed, jump, gravity, crouch, crawl, stand under a ceiling check, swim, climb), deals fall
// damage on Hard, and drives the look, head bob, footsteps, lean, look-behind and field-of-view kick.
// It never decides what the player may do: the mode machine sets the ability and mode flags.
//
// Three scheduler loops start at Start and live as long as the scene's routines: the per-frame step
// (look, forced crawl, lean, jump latch, landing), the physics step (all movement, in the physics
// segment at the fixed step) and the per-frame floor check (footstep surface).
class FirstPersonController : public nh::Component, public InputPlayerBody {
public:
    nh::Ref<pReferences> r;
    bool isSwimming = false;
    bool isUseLadder = false;
    nh::Vector3 currentGravity;
    bool isMoving = false;
    bool ForceCrawl = false;
    bool IgnoreFallDamage = false;
    float CrawlSpeed = 0;
    bool canMove = true;
    bool cantRun = false;
    bool energyCantRun = false;
    bool isRunning = false;
    float walkSpeed = 2.5f;
    float runSpeed = 5;
    float crouchSpeed = 1.5f;
    float runStepLength = 0.7f;
    float jumpSpeed = 4.5f;
    float stickToGroundForce = 10;
    float gravityMultiplier = 2;
    bool canMouseLook = true;
    MouseLook mouseLook;
    bool useFovKick = true;
    float fovKickUpChange = 3;
    float fovKickUpDuration = 1;
    bool useHeadBob = true;
    bool useHeadBobSetting = true;
    CurveControlledBob headBob;
    CurveControlledBob itemBob;
    bool canJump = true;
    LandingDip jumpBob;
    float stepInterval = 5;
    float itemStepInterval = 20;
    bool canCrouch = true;
    bool canRun = true;
    bool canMoveNeck = true;
    bool isCrouching = false;
    bool CrouchToggleHold = true;
    float crouchTransitionDuration = 0.25f;
    int crouchingLayers = -1; // layer mask: what blocks standing up
    float peakSpeed = 6;
    float peakDist = 0.5f;
    int peakLayers = -1;
    int hitGroundLayers = -1; // what the fall-height ray hits

    using ClipList = std::vector<std::shared_ptr<nh::AudioClip>>;
    ClipList woodSteps, mutedSteps, tileSteps, grassSteps, squishSteps;
    float woodStepsVolume = 1, mutedStepsVolume = 1, tileStepsVolume = 1, grassStepsVolume = 1, squishStepsVolume = 1;
    ClipList* footstepSounds = &mutedSteps; // the list of the floor under the player
    float footstepsVolumeNormal = 1;
    nh::Ref<nh::AudioSource> audioSource; // footsteps
    nh::Ref<nh::AudioSource> audioSourceJump;
    nh::Ref<nh::AudioSource> audioSourceFallLand;

    float fallTimeDeath = 4;
    nh::SceneEvent fallDeathEvent;
    float fallTime = 0;

    nh::Ref<nh::Camera> camera;
    nh::Ref<nh::CharacterController> characterController;
    float walkSpeedCurrent = 0;
    float runSpeedCurrent = 0;
    bool jumpInput = false;
    nh::Vector2 inputDir;
    nh::Vector3 moveDir;
    nh::CollisionFlags collisionFlags = nh::CollisionFlags::None;
    bool previouslyGrounded = true;
    nh::Vector3 originalCameraPosition;
    float stepCycle = 0;
    float nextStep = 0;
    bool isJumping = false;
    bool isPeaking = false;
    bool isFovKickUp = false;
    float characterControllerHeight = 2;
    float headHeight = 1.6f;
    bool tempDisableLandingSound = false;
    nh::SceneEvent walkStepEvent;
    nh::SceneEvent runStepEvent;
    nh::SceneEvent jumpLandEvent;
    float fallDamageBuildUp = 0;
    float movingSpeed = 0;
    nh::Vector3 newMove;
    nh::Vector3 prevMove;
    float acceleration = 5;
    float decceleration = 25;
    float fallHeight = 0;
    bool gotPeakHeight = false;
    nh::Tween moveHeadTween;
    float headbobSpeed = 0;
    float mag = 0;
    float bobMultiplier = 1;
    nh::Vector3 newCameraPosition;
    float peak = 1;
    nh::Tween turnHeadTween;
    nh::Tween fovTween;
    // Latched when fallDeathEvent fires, so it fires once per fall; cleared on the ground.
    bool fallDeathFired = false;
    // Writes the swimming input line to the log every physics step (a debugging aid, off by default).
    static inline bool logSwimInput = false;

    void Crouch();
    // Stands up unless something on crouchingLayers is within 2 m above.
    void Stand();
    void StandOverride();
    void ReturnCrouch();
    void CancelCrouch();
    void ForceCrouch();
    void EnableForceCrawl();
    void DisableForceCrawl();
    void ForceJump();
    // No fall damage for the next 3 s of scaled time.
    void NegateFallDamage();
    void SetFallTime(float seconds) { fallTimeDeath = seconds; }
    void TemporaryDisableLandingSound() { tempDisableLandingSound = true; }
    void PlayJumpSound();
    void PlayLandingSound();
    void PlayFootStepAudio(float volumeFactor);
    void ResetLookBehind();
    void MouseToggle(bool flag);
    float GetSpeed_AimOffset() const;
    bool IsRunning() const { return isRunning; }
    bool IsCrouching() const { return isCrouching; }
    bool GetIsRunning() const { return isRunning; }
    bool GetIsCrouching() const { return isCrouching; }
    void CantRun(bool value) { cantRun = value; }
    void isMovingCheck(float strafe, float forward);

    // The crouch and look-behind keys.
    void CrouchPressed();
    void CrouchReleased();
    void LookBehindPressed();
    void LookBehindReleased();
    void fovKickUpIncrease();
    void fovKickUpDecrease();

    // One step of each loop (the loops call these; tests may too).
    void FrameStep();
    void PhysicsStep();
    void GroundCheck();
    // Lean with the "Peak Look" axis value.
    void peakCorner(float axis);
    // Chooses the footstep list and volume for a floor collider's tag.
    void SetFootstepSurface(std::string_view tag);

    nh::Transform* head() const;
    nh::Transform* itemHolder() const;

    // What the device state and the touch overlay read and set.
    bool MouseLookAllowed() const override { return canMouseLook; }
    bool BodyCrouching() const override { return isCrouching; }
    bool JumpRequested() const override { return jumpInput; }
    void RequestJump() override { jumpInput = true; }

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    nh::Routine FrameLoop();
    nh::Routine PhysicsLoop();
    nh::Routine GroundCheckLoop();
    nh::Routine NegateFallDamageRoutine();
    void GroundMovement(float strafe, float forward, float& speed);
    void SetClimbOrSwimInput(float& strafe, float& forward);
    void SwimMovement(float strafe, float forward);
    void LadderMovement(float strafe, float forward);
    void Falling();
    void ApplyFallDamage();
    void ProgressStepCycle(float speed);
    void UpdateCameraPosition(float speed);
    void MoveHeadTo(float height, bool headBobAfter);
    void SetCapsule(float height, float centreY);
    nh::InputPlayer* input() const;
    bool grounded() const;

    std::vector<nh::RoutineHandle> loops_;
    nh::RoutineHandle negateFallDamage_;
    std::vector<int> keyHandlers_;
};

template <class Clip, class Draw>
Clip* PickFootstep(std::vector<Clip>& clips, Draw&& draw) {
    if (clips.empty()) return nullptr;
    if (clips.size() == 1) return &clips[0];
    // Index 0 holds the clip played last: draw among the others, then move the choice to the front.
    const size_t n = static_cast<size_t>(draw(static_cast<int>(clips.size()) - 1)) + 1;
    std::swap(clips[n], clips[0]);
    return &clips[0];
}

} // namespace OrsolinClone
