#pragma once

#include <string>

#include "characters/NavigationController.h"
#include "engine/graph/Param.h"
#include "engine/graph/Task.h"
#include "engine/object/Ref.h"
#include "engine/object/Transform.h"
#include "engine/time/RoutineHandle.h"

namespace nh {
class Animator;
class LookAtIK;
class NavMeshAgent;
} // namespace nh

// The movement words of the characters' behaviour graphs: go to a target, stop, follow and stop
// following, all through the agent's NavigationController, and a few agent and animator helpers.
namespace GraphTasks {

// The arrival rule of the navigation tasks: on the mesh, no path being planned, and the remaining
// distance known and below the stopping distance.
bool HasArrived(const nh::NavMeshAgent& agent);

// Goes to the target at a speed preset. With waitTillComplete it ends on arrival (and, when asked,
// after sliding and turning into the target's pose); stopping the task early also ends its watch, so
// a stale watch never stops a later walk.
class NavigateToTarget : public nh::ActionTaskOf<nh::Transform> {
public:
    nh::Param<nh::Ref<nh::Transform>> Target;
    nh::Param<Humanoid::Agent::NavigationController::SpeedNav> Speed{
        Humanoid::Agent::NavigationController::SpeedNav::Walk};
    nh::Param<float> StoppingDistance{0.1f};
    nh::Param<bool> matchPos;
    nh::Param<bool> matchRot;
    nh::Param<float> matchPosRotDuration{0.5f};
    nh::Param<bool> waitTillComplete;

    std::string Summary() const;

protected:
    std::string OnInit() override;
    void OnExecute() override;
    void OnStop(bool interrupted) override;

private:
    static nh::Routine ArrivalWatch(NavigateToTarget* task, nh::Ref<nh::NavMeshAgent> agent);
    void Arrived();
    void StopWatch();

    nh::Ref<Humanoid::Agent::NavigationController> controller_;
    nh::Ref<nh::NavMeshAgent> navAgent_;
    nh::RoutineHandle watch_;
    nh::RoutineHandle finish_;
};

class NavigationStop : public nh::ActionTaskOf<nh::Transform> {
protected:
    void OnExecute() override;
};

// Follows the target at a preset, replacing any follow the agent was on. With waitTillComplete the
// task runs until the graph leaves it.
class FollowTarget : public nh::ActionTaskOf<nh::Transform> {
public:
    nh::Param<nh::Ref<nh::Transform>> Target;
    nh::Param<Humanoid::Agent::NavigationController::SpeedNav> Speed{
        Humanoid::Agent::NavigationController::SpeedNav::Walk};
    nh::Param<float> StoppingDistance;
    nh::Param<bool> waitTillComplete;

    std::string Summary() const;

protected:
    void OnExecute() override;
};

class FollowStop : public nh::ActionTaskOf<nh::Transform> {
protected:
    void OnExecute() override;
};

// Points the agent's look-at IK at the target and sets its seven weights, at once or, with a Duration,
// by tweens from their current values. The tweens belong to the IK component: a second call replaces
// those of the first instead of running beside them. Ends at once; the tweens run on.
class LookAtIkSet : public nh::ActionTaskOf<nh::LookAtIK> {
public:
    nh::Param<nh::Ref<nh::Transform>> Target;
    nh::Param<float> Weight;
    nh::Param<float> BodyWeight;
    nh::Param<float> HeadWeight;
    nh::Param<float> EyesWeight;
    nh::Param<float> ClampWeight;
    nh::Param<float> ClampWeightHead;
    nh::Param<float> ClampWeightEyes;
    nh::Param<int> ClampSmoothing;
    nh::Param<float> Duration;

protected:
    void OnExecute() override;
};

// Drives an animator and the heading straight from the navigation agent, for a character without a
// motor: turns towards the agent's desired velocity and writes the forward and turn blends. Runs until
// the graph leaves it.
class NavMeshAgentMoveToAnimator : public nh::ActionTaskOf<nh::Transform> {
public:
    nh::Param<std::string> ForwardAnimator{std::string("Vert")};
    nh::Param<std::string> TurnAnimator{std::string("Hor")};
    nh::Param<float> currentSpeed{1};
    nh::Param<float> m_MovingTurnSpeed{360};
    nh::Param<float> m_StationaryTurnSpeed{180};

protected:
    void OnExecute() override;
    void OnUpdate() override;

private:
    nh::Ref<nh::NavMeshAgent> navAgent_;
    nh::Ref<nh::Animator> animator_;
};

// True, with the marker moved there, when the mesh has a point within `range` of the target.
class SampleNavMeshPosition : public nh::ConditionTask {
public:
    nh::Param<nh::Ref<nh::Transform>> target;
    nh::Param<nh::Ref<nh::Transform>> marker;
    nh::Param<float> range{1};

protected:
    bool OnCheck() override;
};

// Puts obj exactly at toPosition's position, keeping its own rotation and its parent.
class SetPreciseTransformPosition : public nh::ActionTask {
public:
    nh::Param<nh::Ref<nh::Transform>> obj;
    nh::Param<nh::Ref<nh::Transform>> toPosition;

protected:
    void OnExecute() override;
};

class SetNavMeshAgentRadius : public nh::ActionTask {
public:
    nh::Param<float> newRadiusSize;

protected:
    void OnExecute() override;
};

class AnimatorSetSpeed : public nh::ActionTask {
public:
    nh::Param<float> Speed{1};

protected:
    void OnExecute() override;
};

} // namespace GraphTasks
