#pragma once

#include <string>
#include <vector>

#include "characters/NavigationController.h"
#include "core/hub/Event.h"
#include "engine/graph/Param.h"
#include "engine/graph/Task.h"
#include "engine/graph/Value.h"
#include "engine/object/Ref.h"
#include "engine/object/Transform.h"
#include "engine/time/RoutineHandle.h"
#include "engine/tween/Tween.h"

namespace nh {
class Animator;
struct AnimatorStateInfo;
class LookAtIK;
class SphereCollider;
} // namespace nh

namespace Humanoid {
class Motor2d;
}

// The killer's own motion words: walk to a target and line up with it, crouch, switch the
// enemy-distance triggers, set and drive the look-at IK, play an animation while fading layer weights,
// and crouch through the low parts of the mesh.
namespace GraphTasks {

// Copies the target's pose onto the marker and walks there. On arrival (the task watches for it and
// raises `Message::Agent::ReachedNavigationTargetEvent` for its agent) it ends, or first turns and
// slides into the target's pose: the first matching tween to finish ends the task, and stopping the
// task kills both.
class SetAndNavigateToTarget : public nh::ActionTaskOf<nh::Transform> {
public:
    nh::Param<nh::Ref<nh::Transform>> Target;
    nh::Param<nh::Ref<nh::Transform>> TargetMarker;
    nh::Param<Humanoid::Agent::NavigationController::SpeedNav> Speed{
        Humanoid::Agent::NavigationController::SpeedNav::Walk};
    nh::Param<float> StoppingDistance{0.1f};
    nh::Param<bool> waitTillComplete; // kept for the graphs that set it; the task always waits
    nh::Param<bool> matchPosition;
    nh::Param<bool> matchRotation;
    nh::Param<float> matchRotationDuration{0.5f};

    // The tweens' callbacks reach this task: they go with it.
    ~SetAndNavigateToTarget() override;
    std::string Summary() const;

protected:
    void OnExecute() override;
    void OnStop(bool interrupted) override;

private:
    static nh::Routine ArrivalWatch(nh::Ref<nh::Transform> self, nh::Ref<nh::NavMeshAgent> agent);
    void OnReached(nh::Transform* agent);
    void Clear();

    Subscription reached_;
    Subscription sceneEnd_;
    nh::RoutineHandle watch_;
    nh::Tween rotationTween_;
    nh::Tween positionTween_;
};

// Crouches or stands the agent through its NavigationController (the motor follows).
class Croutch : public nh::ActionTaskOf<nh::Transform> {
public:
    nh::Param<bool> Toggle;
    std::string Summary() const;

protected:
    void OnExecute() override;
};

// Switches every enemy-distance trigger on or off at once; their next check decides again.
class EnemyTriggerModifiedToggle : public nh::ActionTask {
public:
    nh::Param<bool> Toggle;
    std::string Summary() const;

protected:
    void OnExecute() override;
};

// Writes the look-at settings of the current state into the owner's blackboard, as the variables
// "IkLook ..." that LookIkWeightByDistance reads.
class EnemyIkParameters : public nh::ActionTask {
public:
    nh::Param<float> weightMax{0};
    nh::Param<float> seconds{0.5f};
    nh::Param<nh::Vector2> distFocusRange{nh::Vector2{0, 6}};
    nh::Param<float> bodyWeight{1};
    nh::Param<float> headWeight{0.449f};
    nh::Param<float> clampWeight{0.116f};
    nh::Param<float> clampHeadWeight{0.5f};
    nh::Param<int> clampSmoothing{2};
    nh::Param<nh::Ref<nh::Transform>> lockOnTarget;

    std::string Summary() const;

protected:
    void OnExecute() override;
};

// The look weight by distance band from the agent to the look marker. Below FocusRangeDistance.x the
// under-range weight, above .y the over-range one, within (bounds included) the in-range one, each
// times weightMax.
float LookWeightForDistance(float distance, nh::Vector2 focusRange, float underRange, float inRange, float overRange,
                            float weightMax);

// Every frame, eases the look-at IK's weights towards the band's weight and the set body, head and
// clamp weights, and keeps the look marker on the locked target. Runs until the graph leaves it.
class LookIkWeightByDistance : public nh::ActionTaskOf<nh::Transform> {
public:
    nh::Param<float> Seconds;
    nh::Param<nh::Vector2> FocusRangeDistance;
    nh::Param<float> underRangeWeight;
    nh::Param<float> inRangeWeight;
    nh::Param<float> overRangeWeight;
    nh::Param<float> weightMax;
    nh::Param<float> bodyWeight;
    nh::Param<float> headWeight;
    nh::Param<float> clampWeight;
    nh::Param<float> clampHeadWeight;
    nh::Param<int> clampSmothing;
    nh::Param<nh::Ref<nh::Transform>> lockedToTarget;
    nh::Param<nh::Ref<nh::LookAtIK>> LookAtIK; // the agent's own when unbound
    nh::Param<nh::Ref<nh::Transform>> IkTargetMarker;
    nh::Param<nh::Ref<nh::SphereCollider>> headCollider;
    nh::Param<nh::LayerMaskBits> headLayerMask;
    nh::Param<bool> ignoreHeadColliderIK;

protected:
    void OnExecute() override;
    void OnUpdate() override;

private:
    void Apply();
};

// Cross-fades to an animation and tweens animator layer weights; with waitActionFinished it ends when
// the state named EndingAnimationName is left, with returnToDefault the layers then go back to their
// default weights. It listens for that exit once per run, however many layers it fades, and stops
// listening when it ends or is stopped (the return, once begun, plays on).
class AnimationPlayAndAdjustLayerWeights : public nh::ActionTaskOf<nh::Transform> {
public:
    nh::Param<std::string> AnimationName;
    nh::Param<nh::Value::List> LayerWeights; // Vector2: x the layer index, y the weight
    nh::Param<std::string> EndingAnimationName;
    nh::Param<float> transitionDuration;
    nh::Param<float> backDuration;
    nh::Param<nh::Value::List> DefaultLayerWeights;
    nh::Param<bool> waitActionFinished;
    nh::Param<bool> returnToDefault;

    ~AnimationPlayAndAdjustLayerWeights() override;
    std::string Summary() const;

protected:
    void OnExecute() override;
    void OnStop(bool interrupted) override;

private:
    void Listen();
    void OnStateExit(nh::Animator* animator, const nh::AnimatorStateInfo& state);
    void FadeLayers(const nh::Value::List& entries, float duration, bool back);
    void KillTweens();

    nh::Ref<nh::Animator> animator_;
    std::vector<nh::Tween> tweens_;
    Subscription stateExit_;
    Subscription sceneEnd_;
    int endingHash_ = 0;
};

// Crouches the agent while it walks over the mesh area named crouchNavArea (a low passage), and stands
// it up again after. Runs until the graph leaves it.
class CrouchNavMesh : public nh::ActionTaskOf<nh::Transform> {
public:
    nh::Param<std::string> crouchNavArea{std::string("Crouch")};
    nh::Ref<Humanoid::Motor2d> motor2d; // the agent's own when unset

    int crouchNavMask = 0;

protected:
    void OnExecute() override;
    void OnUpdate() override;
    void OnStop(bool interrupted) override;

private:
    bool crouching_ = false;
};

} // namespace GraphTasks
