#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "characters/decl/NavigationSpeed.h"
#include "engine/base/Quaternion.h"
#include "engine/base/Vector3.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/Ref.h"
#include "engine/time/RoutineHandle.h"

namespace nh {
class Animator;
class NavMeshAgent;
class Rigidbody;
class Routine;
class Transform;
} // namespace nh

namespace Humanoid {
class Motor2d;
}

namespace Humanoid::Agent {

// Steers a walking character over the navigation mesh: graph tasks ask it to go to a point, follow a
// target, stop, crouch or change its speed preset; every frame it hands the agent's desired velocity,
// scaled by the preset, to the motor, which turns the body and lets root motion move it.
//
// Rules callers rely on:
// - The body is the one position authority. The agent plans and steers but does not move the
//   transform (its position updating is off); the crowd re-seats it on the body's position before
//   every step, so agent and body never drift apart or move the character twice.
// - NavTo to an unreachable point walks to the nearest mesh point within the search range; with none
//   in range it keeps the current destination and answers false (no path).
// - A NavTo made before the agent stands on a mesh (the house builds its mesh as the scene starts) is
//   remembered and sent as soon as it does.
// - StartFollow replaces a running follow; disabling the controller ends it and restores the
//   authored stopping distance.
class NavigationController : public nh::Component {
public:
    using SpeedNav = NavigationSpeed;
    enum class ModeType { CalculatePath = 0, SetDestination = 1 };

    struct NavSpeedSetting {
        SpeedNav Speed = SpeedNav::Walk;
        float CurrentSpeed = 0.4f;
        float navAgentSpeed = 1;
        float navAgentAngularSpeed = 120;
        float navAgentAcceleration = 10;
        float animatorSpeed = 0.8f;
        float motor2dMoveSpeedMultiplier = 1;
        float motor2dAnimSpeedMultiplier = 1.2f;
    };

    // What a preset comes to on the current difficulty: Easy with the clamp on caps the agent's speed
    // at 3 m/s, its acceleration at 10 and the root-motion scale at 1.
    struct AppliedSpeed {
        float agentSpeed = 0, agentAcceleration = 0, moveSpeedMultiplier = 0;
    };
    static AppliedSpeed SpeedFor(const NavSpeedSetting& setting, bool easyClamp);

    ModeType Mode = ModeType::CalculatePath;
    bool canCrawl = false;
    std::vector<NavSpeedSetting> NavSpeedSettings;
    float CurrentSpeed = 0.4f;
    bool CHangeSpeedPerDifficulty = false;
    SpeedNav speedNavMine = SpeedNav::Walk;
    bool isCrawling = false;
    nh::Vector3 moveVelocity;
    nh::Ref<nh::Transform> navMarker;
    float stoppingDistanceDefault = 0;
    int crawlNavAreaMask = 0;
    nh::Ref<Motor2d> motor2d;
    nh::Ref<nh::Animator> animator; // a model on a child may be assigned; else the own object's
    nh::Ref<nh::Transform> followTarget;

    SpeedNav Speed() const { return speedNavMine; }
    // Applies the first preset record for `value`; a preset without a record logs and changes nothing.
    void SetSpeed(SpeedNav value);

    bool NavTo(nh::Vector3 target, float offMeshSearchRange);
    bool NavTo(nh::Vector3 targetPos) { return NavTo(targetPos, DefaultSearchRange); }
    bool NavTo(nh::Vector3 targetPos, nh::Quaternion targetRot);
    bool NavTo(nh::Transform& target);

    float StoppingDistance() const;
    void SetStoppingDistance(float value);
    void StopNav();
    void StartFollow(nh::Transform& target, SpeedNav speed, float stoppingDistance);
    void StartFollow(nh::Transform& target, SpeedNav normalSpeed, SpeedNav maxSpeed, float maxDist,
                     float stoppingDistance);
    void StopFollow();
    bool isFollowing() const;
    void WarpTo(nh::Transform& target, bool onNavMesh);
    void CrouchToggle(bool toggle);
    void ChangeSpeedValue(bool value) { CHangeSpeedPerDifficulty = value; }
    void SetAnimator(nh::Animator* newAni);
    void SetNavAgentSpeed(float value);
    void SetMoveSpeedMultiplier(float value);
    void SetAnimSpeedMultiplier(float value);

    nh::NavMeshAgent* agent() const;
    nh::Rigidbody* body() const;

    static constexpr float DefaultSearchRange = 2;

protected:
    void Start() override;
    void OnDisable() override;
    void Update() override;

private:
    // The point the agent now heads for, or none when nothing on the mesh is within `range`.
    std::optional<nh::Vector3> CalculatePath(nh::Vector3 target, float range);
    static nh::Routine FollowLoop(nh::Ref<NavigationController> self, nh::Ref<nh::Transform> target,
                                  SpeedNav normalSpeed, SpeedNav maxSpeed, float maxDist, float stoppingDistance);
    void EnsureStarted();

    nh::Ref<nh::NavMeshAgent> agent_;
    nh::Ref<nh::Rigidbody> rigidbody_;
    // A destination asked for before the agent stood on a mesh (the mesh is built when the scene
    // starts): sent again once it does.
    std::optional<std::pair<nh::Vector3, float>> waitingForMesh_;
    nh::RoutineHandle follow_;
    bool started_ = false;
    bool warnedNoAnimator_ = false;
};

} // namespace Humanoid::Agent
