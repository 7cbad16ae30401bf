/*
 * Carries out graph tasks that walk a character over the navigation mesh, aim its look-at IK and
 * adjust its agent and animator. The navigation tasks find the NavigationController on the agent's
 * object and pass it a speed, a stopping distance and a goal. Tasks that finish at once call
 * EndAction inside OnExecute; those that wait return without it and run on. NavigateToTarget waits
 * through two routines in turn, an arrival watch checked each frame and then a timed finish, and
 * both handles are cleared before a new run starts. The block at the end registers the tasks and
 * binds their parameters by name.
 */
#include "characters/AgentMovementTasks.h"

#include <algorithm>
#include <cmath>

#include "characters/Motor2d.h"
#include "core/util/TransformExtentions.h"
#include "engine/anim/Animator.h"
#include "engine/anim/LookAtIK.h"
#include "engine/base/Format.h"
#include "engine/base/Log.h"
#include "engine/graph/GraphOwner.h"
#include "engine/graph/TaskRegistry.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/object/GameObject.h"
#include "engine/time/Routine.h"
#include "engine/time/Scheduler.h"
#include "engine/time/Time.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"

namespace GraphTasks {

using Humanoid::Agent::NavigationController;

namespace {

// A missing agent and a missing component both give null, so callers need a single test.
NavigationController* ControllerOf(const nh::Transform* agent) {
    return agent ? agent->gameObject().GetComponent<NavigationController>() : nullptr;
}

const char* Flag(bool value) { return value ? "True" : "False"; }

} // namespace

// The comparison is strict: with a stopping distance of 0.1, a remaining 0.08 has arrived but
// exactly 0.1 has not, and a stopping distance of 0 can never be met. An infinite or NaN distance
// counts as not arrived.
bool HasArrived(const nh::NavMeshAgent& a) {
    const float remaining = a.remainingDistance();
    return a.isOnNavMesh() && !a.pathPending() && std::isfinite(remaining) && remaining < a.stoppingDistance;
}

std::string NavigateToTarget::Summary() const {
    const nh::Transform* t = Target.value().Get();
    // The speed preset is shown as its enum number, not its name.
    return nh::Str("NavTo: <b>", t ? t->gameObject().name() : std::string("null"), "</b>. Speed: <b>",
                   int(Speed.value()), "</b>");
}

std::string NavigateToTarget::OnInit() {
    controller_ = ControllerOf(agent());
    if (!controller_) return "the agent has no NavigationController";
    // No null test on agent() is needed here, since a controller was just found through it.
    navAgent_ = agent()->gameObject().GetComponent<nh::NavMeshAgent>();
    return {};
}

void NavigateToTarget::OnExecute() {
    NavigationController* c = controller_.Get();
    nh::Transform* target = Target.value().Get();
    if (!c || !target) {
        LogError("no target to go to");
        EndAction(false);
        return;
    }
    // Ends the routines of an earlier run first; a leftover watch could otherwise see the new walk
    // arrive and end this run as well.
    StopWatch();
    c->SetSpeed(Speed.value());
    c->SetStoppingDistance(StoppingDistance.value());
    c->NavTo(target->position(), target->rotation());
    // Without waiting, the task succeeds as soon as the walk is requested. OnStop does not touch
    // the controller, so ending here does not call off the walk.
    if (!waitTillComplete.value()) {
        EndAction(true);
        return;
    }
    watch_ = StartRoutine(ArrivalWatch(this, navAgent_));
}

nh::Routine NavigateToTarget::ArrivalWatch(NavigateToTarget* task, nh::Ref<nh::NavMeshAgent> agent) {
    // The owner runs this routine, so the task outlives it; the stop step ends it before a rerun.
    while (true) {
        // Waiting comes before the first test, so arrival is not judged in the same step that
        // called NavTo.
        co_await nh::NextFrame();
        // Looked up again after each wait, because the agent may be destroyed between frames.
        nh::NavMeshAgent* a = agent.Get();
        if (!a) co_return;
        if (HasArrived(*a)) {
            const float remaining = a->remainingDistance();
            // Logged at each ordinary arrival. The flags read True and False here because
            // HasArrived has just required exactly that.
            nh::Log::Info("Some issue. Nav Mesh to setting as Complete. isOnNavMesh: ", Flag(a->isOnNavMesh()),
                          " pathPending (false breaks): ", Flag(a->pathPending()), " remainingDistance: ", remaining,
                          " stoppingDistance: ", a->stoppingDistance);
            // The handle is dropped before Arrived, which may end the task: a StopWatch reached
            // from there must not stop the routine that is still running this code.
            task->watch_ = {};
            task->Arrived();
            co_return;
        }
    }
}

// Halts the agent first, so that it does not steer against the slide into the target's pose, then
// either ends the task or leaves that to the finish routine.
void NavigateToTarget::Arrived() {
    nh::NavMeshAgent* a = navAgent_.Get();
    if (a) a->SetIsStopped(true);
    nh::Transform* target = Target.value().Get();
    nh::Transform* self = agent();
    // A target lost during the walk still counts as success, only without the pose match.
    if ((!matchRot.value() && !matchPos.value()) || !target || !self) {
        EndAction(true);
        return;
    }
    const float duration = matchPosRotDuration.value();
    if (matchRot.value()) TransformExtentions::DORotateY(*self, target->rotation().eulerAngles(), duration);
    if (matchPos.value()) nh::TweenMove(*self, target->position(), duration);
    // Waits as long as the tweens last, 0.5 s by default, then ends the task. The task is passed
    // as a parameter, not captured: parameters are copied into the coroutine's frame, while
    // captures would live in the temporary lambda, which is gone before the wait is over.
    finish_ = StartRoutine([](NavigateToTarget* task, float seconds) -> nh::Routine {
        co_await nh::WaitSeconds(seconds);
        // Cleared before EndAction for the same reason as the watch: StopWatch must not find the
        // running routine.
        task->finish_ = {};
        task->EndAction(true);
    }(this, duration));
}

// Stops whichever routine is still held and forgets both handles, even when there is no owner to
// stop them through. With nothing running it has no effect, so it can be called before each run
// and at each stop.
void NavigateToTarget::StopWatch() {
    if (nh::GraphOwner* o = owner()) {
        if (watch_) o->StopRoutine(watch_);
        if (finish_) o->StopRoutine(finish_);
    }
    watch_ = {};
    finish_ = {};
}

// A normal end and an interruption are cleaned up alike. Killing by transform covers the slide and
// turn begun in Arrived, which could otherwise go on moving the character after the task is left;
// it is not limited to tweens this task made.
void NavigateToTarget::OnStop(bool) {
    StopWatch();
    if (nh::Transform* self = agent()) nh::Tweens::KillTarget(*self);
}

// Having no controller means there is nothing to stop, and still counts as success.
void NavigationStop::OnExecute() {
    if (NavigationController* c = ControllerOf(agent())) c->StopNav();
    EndAction(true);
}

std::string FollowTarget::Summary() const {
    const nh::Transform* t = Target.value().Get();
    return nh::Str("Follow: <b>", t ? t->gameObject().name() : std::string("null"), "</b>");
}

void FollowTarget::OnExecute() {
    NavigationController* c = ControllerOf(agent());
    nh::Transform* target = Target.value().Get();
    if (!c || !target) {
        // The controller is tested first, so when both are missing the message names the
        // controller.
        LogError(c ? "no target to follow" : "the agent has no NavigationController");
        EndAction(false);
        return;
    }
    c->SetSpeed(Speed.value());
    c->StopFollow();
    // This class has no OnStop, so leaving the task does not itself end the follow; FollowStop
    // does that.
    c->StartFollow(*target, Speed.value(), StoppingDistance.value());
    if (!waitTillComplete.value()) EndAction(true);
}

void FollowStop::OnExecute() {
    if (NavigationController* c = ControllerOf(agent())) c->StopFollow();
    EndAction(true);
}

void LookAtIkSet::OnExecute() {
    nh::LookAtIK* ik = agent();
    // The target switches at once even when a duration is given; only the seven weights are
    // tweened.
    ik->target = Target.value();
    const float duration = Duration.value();
    // Pairs a member pointer with its goal value, so the tweened and the immediate path share one
    // list and a new weight is added in one place.
    struct Setting {
        float nh::LookAtIK::*field;
        float value;
    };
    const Setting weights[] = {{&nh::LookAtIK::IKPositionWeight, Weight.value()},
                               {&nh::LookAtIK::bodyWeight, BodyWeight.value()},
                               {&nh::LookAtIK::headWeight, HeadWeight.value()},
                               {&nh::LookAtIK::eyesWeight, EyesWeight.value()},
                               {&nh::LookAtIK::clampWeight, ClampWeight.value()},
                               {&nh::LookAtIK::clampWeightHead, ClampWeightHead.value()},
                               {&nh::LookAtIK::clampWeightEyes, ClampWeightEyes.value()}};
    // A zero or negative duration takes the immediate branch below.
    if (duration > 0) {
        // Tied to the component, so the kill reaches them and they die with it.
        nh::Tweens::KillTarget(*ik);
        const nh::Ref<nh::LookAtIK> ref(ik);
        for (const Setting& w : weights) {
            // Copied out of the local array, which no longer exists when the tweens run.
            const auto field = w.field;
            // Both lambdas look the component up on each call: once it is gone, the getter gives 0
            // and the setter writes nothing.
            nh::Tween::To([ref, field] { return ref.Get() ? ref.Get()->*field : 0.0f; },
                          [ref, field](float v) {
                              if (nh::LookAtIK* target = ref.Get()) target->*field = v;
                          },
                          w.value, duration)
                .SetTarget(ik);
        }
    } else {
        for (const Setting& w : weights) ik->*w.field = w.value;
    }
    ik->clampSmoothing = ClampSmoothing.value();
    EndAction(true);
}

// Finds both components once for OnUpdate to use. It does not call EndAction, which keeps the task
// running.
void NavMeshAgentMoveToAnimator::OnExecute() {
    nh::GameObject* object = agentObject();
    navAgent_ = object ? object->GetComponent<nh::NavMeshAgent>() : nullptr;
    animator_ = object ? object->GetComponentInChildren<nh::Animator>() : nullptr;
}

void NavMeshAgentMoveToAnimator::OnUpdate() {
    nh::NavMeshAgent* a = navAgent_.Get();
    nh::Transform* self = agent();
    if (!a || !self) return;
    const Humanoid::LocomotionStep step =
        Humanoid::StepFromMove(a->desiredVelocity(), self->rotation(), nh::Vector3::up());
    // The clamp comes before the scaling, so the blend may exceed 1: a forwardAmount of 1.4 with
    // currentSpeed 2 becomes 1, then 2. TurnSpeed below receives this scaled value.
    const float forward = std::clamp(step.forwardAmount, -1.0f, 1.0f) * currentSpeed.value();
    const float dt = nh::Time::deltaTime();
    // Scaling by the frame time keeps the turn rate independent of the frame rate. If TurnSpeed
    // gives 360, a turnAmount of 0.5 over 0.02 s turns 3.6 about Y.
    self->Rotate(
        {0,
         step.turnAmount * Humanoid::TurnSpeed(forward, m_MovingTurnSpeed.value(), m_StationaryTurnSpeed.value()) * dt,
         0});
    // Without an animator the character still turns; only the blends are skipped.
    if (nh::Animator* anim = animator_.Get()) {
        anim->SetFloat(ForwardAnimator.value(), forward, 0.1f, dt);
        anim->SetFloat(TurnAnimator.value(), step.turnAmount, 0.1f, dt);
    }
}

// The marker is optional and stays where it was when the check fails. If it is the target itself,
// the check moves the target onto the mesh.
bool SampleNavMeshPosition::OnCheck() {
    nh::Transform* t = target.value().Get();
    nh::Transform* m = marker.value().Get();
    if (!t) return false;
    nh::NavMeshHit hit;
    if (!nh::NavMesh::SamplePosition(t->position(), hit, range.value(), nh::NavMesh::AllAreas)) return false;
    if (m) m->SetPosition(hit.position);
    return true;
}

// Does nothing when either transform is missing, yet still succeeds, so the graph moves on.
void SetPreciseTransformPosition::OnExecute() {
    nh::Transform* o = obj.value().Get();
    nh::Transform* to = toPosition.value().Get();
    if (o && to) o->SetPosition(to->position());
    EndAction(true);
}

// The new radius is written as given, with no range check; an object without an agent is passed
// over and the task succeeds.
void SetNavMeshAgentRadius::OnExecute() {
    nh::GameObject* object = agentObject();
    if (nh::NavMeshAgent* a = object ? object->GetComponent<nh::NavMeshAgent>() : nullptr)
        a->radius = newRadiusSize.value();
    EndAction(true);
}

void AnimatorSetSpeed::OnExecute() {
    nh::GameObject* object = agentObject();
    // The owner's own animator, else its model's (a character's animator often sits on a child).
    nh::Animator* a = object ? object->GetComponent<nh::Animator>() : nullptr;
    // The child search runs only when the object itself has no animator.
    if (!a && object) a = object->GetComponentInChildren<nh::Animator>();
    if (a) a->speed = Speed.value();
    EndAction(true);
}

NH_REGISTER_TASKS(AgentMovement) {
    // Named here: the enum's own registration may come later in static initialisation.
    const nh::VarType speed{nh::VarKind::Enum, nh::VarKind::None, "NavigationController.SpeedNav"};
    // Both navigation tasks pass the enum type explicitly for Speed. AnimatorSetSpeed's Speed is a
    // plain float and goes without it.
    nh::TaskRegistry::Action<NavigateToTarget>("NavigateToTarget")
        .Param("Target", &NavigateToTarget::Target)
        .Param("Speed", &NavigateToTarget::Speed, speed)
        .Param("StoppingDistance", &NavigateToTarget::StoppingDistance)
        .Param("matchPos", &NavigateToTarget::matchPos)
        .Param("matchRot", &NavigateToTarget::matchRot)
        .Param("matchPosRotDuration", &NavigateToTarget::matchPosRotDuration)
        .Param("waitTillComplete", &NavigateToTarget::waitTillComplete);
    nh::TaskRegistry::Action<NavigationStop>("NavigationStop");
    nh::TaskRegistry::Action<FollowTarget>("FollowTarget")
        .Param("Target", &FollowTarget::Target)
        .Param("Speed", &FollowTarget::Speed, speed)
        .Param("StoppingDistance", &FollowTarget::StoppingDistance)
        .Param("waitTillComplete", &FollowTarget::waitTillComplete);
    nh::TaskRegistry::Action<FollowStop>("FollowStop");
    nh::TaskRegistry::Action<LookAtIkSet>("LookAtIkSet")
        .Param("Target", &LookAtIkSet::Target)
        .Param("Weight", &LookAtIkSet::Weight)
        .Param("BodyWeight", &LookAtIkSet::BodyWeight)
        .Param("HeadWeight", &LookAtIkSet::HeadWeight)
        .Param("EyesWeight", &LookAtIkSet::EyesWeight)
        .Param("ClampWeight", &LookAtIkSet::ClampWeight)
        .Param("ClampWeightHead", &LookAtIkSet::ClampWeightHead)
        .Param("ClampWeightEyes", &LookAtIkSet::ClampWeightEyes)
        .Param("ClampSmoothing", &LookAtIkSet::ClampSmoothing)
        .Param("Duration", &LookAtIkSet::Duration);
    nh::TaskRegistry::Action<NavMeshAgentMoveToAnimator>("NavMeshAgentMoveToAnimator")
        .Param("ForwardAnimator", &NavMeshAgentMoveToAnimator::ForwardAnimator)
        .Param("TurnAnimator", &NavMeshAgentMoveToAnimator::TurnAnimator)
        .Param("currentSpeed", &NavMeshAgentMoveToAnimator::currentSpeed)
        .Param("m_MovingTurnSpeed", &NavMeshAgentMoveToAnimator::m_MovingTurnSpeed)
        .Param("m_StationaryTurnSpeed", &NavMeshAgentMoveToAnimator::m_StationaryTurnSpeed);
    nh::TaskRegistry::Condition<SampleNavMeshPosition>("SampleNavMeshPosition")
        .Param("target", &SampleNavMeshPosition::target)
        .Param("marker", &SampleNavMeshPosition::marker)
        .Param("range", &SampleNavMeshPosition::range);
    nh::TaskRegistry::Action<SetPreciseTransformPosition>("SetPreciseTransformPosition")
        .Param("obj", &SetPreciseTransformPosition::obj)
        .Param("toPosition", &SetPreciseTransformPosition::toPosition);
    nh::TaskRegistry::Action<SetNavMeshAgentRadius>("SetNavMeshAgentRadius")
        .Param("newRadiusSize", &SetNavMeshAgentRadius::newRadiusSize);
    nh::TaskRegistry::Action<AnimatorSetSpeed>("AnimatorSetSpeed").Param("Speed", &AnimatorSetSpeed::Speed);
}

} // namespace GraphTasks
