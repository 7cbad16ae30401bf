/*
 * Moves and poses an agent as steps of a behaviour graph: walking to a target and lining up with
 * it, crouching, easing look-at weights, and playing an animation while layer weights fade. Steps
 * that take time start their work in OnExecute and end later, from a message, a tween's completion
 * or a routine. Navigation and animation exits arrive as messages shared by all characters, so
 * each handler first checks that the sender is its own. Subscriptions, tweens and routines are
 * kept as members, because a restart, a stop or the end of the scene has to cancel them. The last
 * block registers the tasks by name.
 */
#include "characters/killer/KillerMotionTasks.h"

#include <algorithm>

#include "characters/AgentMovementTasks.h"
#include "characters/Motor2d.h"
#include "core/hub/Message.h"
#include "core/platform/PlatformSceneController.h"
#include "core/util/TransformExtentions.h"
#include "engine/anim/Animator.h"
#include "engine/anim/LookAtIK.h"
#include "engine/base/Format.h"
#include "engine/base/StringHash.h"
#include "engine/graph/Blackboard.h"
#include "engine/graph/GraphOwner.h"
#include "engine/graph/TaskRegistry.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/object/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/time/Routine.h"
#include "engine/time/Scheduler.h"
#include "engine/time/Time.h"
#include "engine/tween/TransformTweens.h"

namespace GraphTasks {

using Humanoid::Agent::NavigationController;

namespace {

// Null covers both a missing agent and an agent without the component, so callers need one test.
NavigationController* ControllerOn(const nh::Transform* agent) {
    return agent ? agent->gameObject().GetComponent<NavigationController>() : nullptr;
}

std::string NameOf(const nh::Transform* t) { return t ? t->gameObject().name() : std::string("null"); }

const char* Bold(bool value) { return value ? "True" : "False"; }

} // namespace

// Speed is an enum, so the cast shows its number rather than a name.
std::string SetAndNavigateToTarget::Summary() const {
    return nh::Str("NavTo (Enemy): <b>", NameOf(Target.value().Get()), "</b>. Speed: <b>", int(Speed.value()), "</b>");
}

// Starts the walk and returns; success comes later, through OnReached. Only a missing controller
// or target fails here, before anything has been changed.
void SetAndNavigateToTarget::OnExecute() {
    nh::Transform* self = agent();
    NavigationController* c = ControllerOn(self);
    nh::Transform* target = Target.value().Get();
    if (!c || !target) {
        LogError(c ? "no target to go to" : "the agent has no NavigationController");
        EndAction(false);
        return;
    }
    // A run started again must first drop the subscription, routine and tweens of the run before,
    // or an old tween could end the new walk.
    Clear();
    // Without a marker the walk goes to the target itself.
    nh::Transform* marker = TargetMarker.value().Get();
    // The marker takes the target's pose as it is at this moment. The task does not refresh it
    // while walking, so a target that moves on is not followed.
    if (marker) marker->SetPositionAndRotation(target->position(), target->rotation());
    nh::Transform& goal = marker ? *marker : *target;
    // Speed and stopping distance are set before NavTo so that the walk starts with this task's
    // values and not those left by an earlier one.
    c->SetSpeed(Speed.value());
    c->SetStoppingDistance(StoppingDistance.value());
    c->NavTo(goal.position(), goal.rotation());
    reached_ = Message::Agent::ReachedNavigationTargetEvent.Subscribe(this, &SetAndNavigateToTarget::OnReached);
    // At the end of the scene everything is cancelled without ending the action.
    sceneEnd_ = Message::SceneDestroyEvent.Subscribe(this, &SetAndNavigateToTarget::Clear);
    watch_ = StartRoutine(ArrivalWatch(self, self->gameObject().GetComponent<nh::NavMeshAgent>()));
}

// Polls once a frame and turns the agent's arrival into the shared message. The parameters are
// refs taken by value because the routine outlives the call that starts it, and either object may
// be destroyed during the walk; it then finishes without announcing an arrival.
nh::Routine SetAndNavigateToTarget::ArrivalWatch(nh::Ref<nh::Transform> self, nh::Ref<nh::NavMeshAgent> agent) {
    while (true) {
        // The wait comes before the first test, so arrival is not judged in the same frame as
        // NavTo, when the agent may still show its former state.
        co_await nh::NextFrame();
        nh::NavMeshAgent* a = agent.Get();
        nh::Transform* t = self.Get();
        if (!a || !t) co_return;
        if (HasArrived(*a)) {
            // Raised as a message and not as a direct call, so other subscribers hear of the
            // arrival too; OnReached gets it by the same way.
            Message::Agent::ReachedNavigationTargetEvent.Raise(t);
            co_return;
        }
    }
}

// Ends the action, or starts lining the body up with the target. The message is raised for any
// agent, so arrivals of others, and those coming when the task is not running, are ignored.
void SetAndNavigateToTarget::OnReached(nh::Transform* reached) {
    nh::Transform* self = agent();
    if (!isRunning() || reached != self) return;
    // Dropped first, so that a second arrival message cannot start the line-up twice.
    reached_.Reset();
    // The message may have been raised from inside the watch routine, which returns right after
    // it. The handle is therefore just forgotten here, not stopped as in Clear.
    watch_ = {};
    const bool rot = matchRotation.value(), pos = matchPosition.value();
    nh::Transform* target = Target.value().Get();
    nh::Transform* marker = TargetMarker.value().Get();
    // With no matching asked for, or the target gone since the start, having arrived is enough for
    // success.
    if ((!rot && !pos) || !target) {
        EndAction(true);
        return;
    }
    // The body stands still while it lines up, or the agent would pull it back.
    if (nh::NavMeshAgent* a = self->gameObject().GetComponent<nh::NavMeshAgent>()) a->SetIsStopped(true);
    const float duration = matchRotationDuration.value();
    // The facing comes from the marker when there is one, which holds the target's pose from the
    // start of the walk; the position below is read from the target as it is now.
    if (rot)
        rotationTween_ =
            TransformExtentions::DORotateY(*self, (marker ? marker : target)->rotation().eulerAngles(), duration)
                .OnComplete([this] { EndAction(true); });
    if (pos)
        positionTween_ = nh::TweenMove(*self, target->position(), duration).OnComplete([this] { EndAction(true); });
}

// Cancels all that a run has started and may be called at any time, also when nothing is running.
// It does not end the action. Without an owner the routine cannot be stopped, so only its handle
// is dropped.
void SetAndNavigateToTarget::Clear() {
    reached_.Reset();
    sceneEnd_.Reset();
    if (watch_)
        if (nh::GraphOwner* o = owner()) o->StopRoutine(watch_);
    watch_ = {};
    rotationTween_.Kill();
    positionTween_.Kill();
}

void SetAndNavigateToTarget::OnStop(bool) { Clear(); }

// The completion callbacks hold a bare pointer to this task, so no tween may outlive it.
SetAndNavigateToTarget::~SetAndNavigateToTarget() {
    // The watch runs on the owner and goes with it.
    rotationTween_.Kill();
    positionTween_.Kill();
}

std::string Croutch::Summary() const { return nh::Str("Crouch <b>", Bold(Toggle.value()), "</b>"); }

void Croutch::OnExecute() {
    if (NavigationController* c = ControllerOn(agent()))
        c->CrouchToggle(Toggle.value());
    else
        LogError("the agent has no NavigationController");
    // A missing controller is logged but still counts as success, so the graph goes on to its next
    // step.
    EndAction(true);
}

std::string EnemyTriggerModifiedToggle::Summary() const {
    return nh::Str("Enemy Triggers Modified <b>", Bold(Toggle.value()), "</b>");
}

// Touches no trigger itself: the new setting is broadcast, and the subscribers act on it. The
// agent plays no part.
void EnemyTriggerModifiedToggle::OnExecute() {
    Message::EnemyTriggersModifiedToggle.Raise(Toggle.value());
    EndAction(true);
}

std::string EnemyIkParameters::Summary() const {
    // Written as a negated test so that zero, negative and NaN weights all read as OFF. This
    // affects the label alone; OnExecute stores the weight whatever it is.
    if (!(weightMax.value() > 0)) return "LookIK <b>OFF</b>";
    const nh::Vector2 r = distFocusRange.value();
    return nh::Str("LookIK. Weight: ", weightMax.value(), ", Seconds: ", seconds.value(), ", FocusRange: (", r.x, ", ",
                   r.y, ")");
}

// Only stores the look settings on the blackboard; no LookAtIK is touched here. The keys are plain
// strings, so a reader must use exactly the same spelling, spaces included. Without a blackboard
// nothing is stored and the step still succeeds.
void EnemyIkParameters::OnExecute() {
    if (nh::Blackboard* b = blackboard()) {
        b->Set("IkLook Seconds", seconds.value());
        b->Set("IkLook DistFocusRange", distFocusRange.value());
        b->Set("IkLook WeightMax", weightMax.value());
        b->Set("IkLook BodyWeight", bodyWeight.value());
        b->Set("IkLook HeadWeight", headWeight.value());
        b->Set("IkLook ClampWeight", clampWeight.value());
        b->Set("IkLook ClampHeadWeight", clampHeadWeight.value());
        b->Set("IkLook ClampSmoothing", clampSmoothing.value());
        b->Set("IkLook LockOnTarget", lockOnTarget.value());
    }
    EndAction(true);
}

// Picks one of three weights by distance and scales it by weightMax. Both ends of the range count
// as in range. With a range of (2, 6), weights 0.2, 1 and 0.5 and a weightMax of 0.8, a distance
// of 1 gives 0.16, 2 and 6 give 0.8, and 7 gives 0.4.
float LookWeightForDistance(float distance, nh::Vector2 focusRange, float underRange, float inRange, float overRange,
                            float weightMax) {
    const float band = distance < focusRange.x ? underRange : distance > focusRange.y ? overRange : inRange;
    return band * weightMax;
}

void LookIkWeightByDistance::OnExecute() { Apply(); }

void LookIkWeightByDistance::OnUpdate() { Apply(); }

// Works out the goal weights for this frame and moves the IK part of the way there. It runs on
// execute and on each update and never ends the action itself. Without an IK component or a marker
// it does nothing.
void LookIkWeightByDistance::Apply() {
    nh::Transform* self = agent();
    nh::LookAtIK* ik = LookAtIK.value().Get();
    if (!ik) ik = self->gameObject().GetComponent<nh::LookAtIK>();
    nh::Transform* marker = IkTargetMarker.value().Get();
    if (!ik || !marker) return;
    // The marker is moved before the distance is measured, so the weight follows the locked
    // target's present place.
    if (nh::Transform* locked = lockedToTarget.value().Get()) marker->SetPosition(locked->position());

    const float d = nh::Vector3::Distance(self->position(), marker->position());
    float look = LookWeightForDistance(d, FocusRangeDistance.value(), underRangeWeight.value(), inRangeWeight.value(),
                                       overRangeWeight.value(), weightMax.value());
    float head = 0;
    const nh::SphereCollider* collider = headCollider.value().Get();
    // Performance mode keeps the head still and skips the physics query below; the distance-based
    // look weight stays in force.
    if (PlatformSceneController::PerformanceMode) {
        head = 0;
    } else if (ignoreHeadColliderIK.value() || !collider) {
        head = headWeight.value();
    } else {
        // Kept as the graphs expect: with a head collider in use the head does not turn, and the whole
        // look fades out while the head is in something.
        const nh::Vector3 centre = collider->transform().TransformPoint(collider->center());
        if (nh::Physics::CheckSphere(centre, collider->radius(), headLayerMask.value().value)) look = 0;
    }

    const float seconds = Seconds.value();
    // The share of the remaining gap closed this frame, so the weights slow down as they near the
    // goal, and Seconds is not the time to reach it. With a frame of 0.02 s and Seconds at 0.5 the
    // share is 0.04: from 0 toward 1 a weight goes to 0.04, then 0.0784. The clamp prevents
    // overshoot on a long frame, and Seconds of zero or less jumps straight to the goal.
    const float t = seconds > 0 ? std::clamp(nh::Time::deltaTime() / seconds, 0.0f, 1.0f) : 1.0f;
    auto toward = [t](float& current, float goal) { current += (goal - current) * t; };
    toward(ik->IKPositionWeight, look);
    toward(ik->bodyWeight, bodyWeight.value());
    toward(ik->headWeight, head);
    toward(ik->clampWeight, clampWeight.value());
    toward(ik->clampWeightHead, clampHeadWeight.value());
    ik->clampSmoothing = clampSmothing.value();
}

std::string AnimationPlayAndAdjustLayerWeights::Summary() const {
    const std::string& name = AnimationName.value();
    return nh::Str("Animation Play <b>", name.empty() ? std::string("Return to Locomotion") : name, "</b>");
}

// Starts the animation and the layer fades together. The rest is a chain: a finished fade calls
// Listen, the exit of the ending state calls OnStateExit, and that ends the action or fades the
// layers back.
void AnimationPlayAndAdjustLayerWeights::OnExecute() {
    nh::GameObject& object = agent()->gameObject();
    nh::Animator* animator = object.GetComponent<nh::Animator>();
    if (!animator) animator = object.GetComponentInChildren<nh::Animator>();
    animator_ = animator;
    // A return fade of the previous run can still be playing, since OnStop lets it go on; it would
    // pull the same layers against the new fades.
    KillTweens();
    stateExit_.Reset();
    sceneEnd_.Reset();
    if (!animator) {
        LogError("the agent has no Animator");
        EndAction(false);
        return;
    }
    // Compared with shortNameHash later, so the parameter must be the state's short name, without
    // a layer path.
    endingHash_ = nh::StringHash(EndingAnimationName.value());
    // An empty name plays nothing and just fades the layers.
    if (!AnimationName.value().empty())
        animator->CrossFadeInFixedTime(AnimationName.value(), transitionDuration.value());
    FadeLayers(LayerWeights.value(), transitionDuration.value(), false);
    // Nothing to fade: listen at once, or a waiting task would never end.
    if (tweens_.empty()) Listen();
    if (!waitActionFinished.value()) EndAction(true);
}

// Each entry is a pair: x is the layer index, cut to a whole number, and y the weight to reach, so
// (2, 0.5) takes layer 2 to 0.5. Entries of another type are skipped. The caller must empty
// tweens_ first, as it checks that list afterwards to learn whether anything is fading.
void AnimationPlayAndAdjustLayerWeights::FadeLayers(const nh::Value::List& entries, float duration, bool back) {
    const nh::Ref<nh::Animator> ref = animator_;
    for (const nh::Value& entry : entries) {
        const nh::Vector2* w = entry.As<nh::Vector2>();
        if (!w) continue;
        const int layer = int(w->x);
        // The animator is captured as a ref because it can be destroyed in the middle of a fade;
        // the tween then reads 0 and writes nothing.
        nh::Tween tween = nh::Tween::To([ref, layer] { return ref.Get() ? ref.Get()->GetLayerWeight(layer) : 0.0f; },
                                        [ref, layer](float v) {
                                            if (nh::Animator* a = ref.Get()) a->SetLayerWeight(layer, v);
                                        },
                                        w->y, duration);
        if (back)
            tween.OnComplete([this] {
                if (waitActionFinished.value()) EndAction(true);
            });
        else
            tween.OnComplete([this] { Listen(); });
        tweens_.push_back(tween);
    }
}

void AnimationPlayAndAdjustLayerWeights::Listen() {
    // Several layers finish their fades and each one calls this, so an active subscription is
    // kept. If the task neither waits nor returns to the defaults, nobody needs the exit. An exit
    // during the fade-in is not heard.
    if (stateExit_.active() || !(returnToDefault.value() || waitActionFinished.value())) return;
    stateExit_ = Message::AnimatorStateMachineBehaviour::StateExitEvent.Subscribe(
        this, &AnimationPlayAndAdjustLayerWeights::OnStateExit);
    sceneEnd_ = Message::SceneDestroyEvent.Subscribe(this, &AnimationPlayAndAdjustLayerWeights::KillTweens);
}

// The message comes from every animator and for every state, so both the animator and the state's
// hash must match.
void AnimationPlayAndAdjustLayerWeights::OnStateExit(nh::Animator* animator, const nh::AnimatorStateInfo& state) {
    if (animator != animator_.Get() || state.shortNameHash != endingHash_) return;
    stateExit_.Reset();
    // Clears the list as well, so the emptiness test after FadeLayers sees the return fades alone.
    KillTweens();
    if (returnToDefault.value()) {
        FadeLayers(DefaultLayerWeights.value(), backDuration.value(), true);
        // With no default weights there is no tween whose completion could end a waiting task.
        if (tweens_.empty() && waitActionFinished.value()) EndAction(true);
        return;
    }
    EndAction(true);
}

// The tweens' callbacks use this task, so they must not run after it is gone.
AnimationPlayAndAdjustLayerWeights::~AnimationPlayAndAdjustLayerWeights() { KillTweens(); }

// The tweens are killed before the list is emptied, because the list holds the handles needed to
// stop them.
void AnimationPlayAndAdjustLayerWeights::KillTweens() {
    for (nh::Tween& t : tweens_) t.Kill();
    tweens_.clear();
}

void AnimationPlayAndAdjustLayerWeights::OnStop(bool) {
    // With a return to the default weights, the return (or the wait for the ending state) plays on.
    if (returnToDefault.value()) return;
    KillTweens();
    stateExit_.Reset();
    sceneEnd_.Reset();
}

// Resolves the area's name to a mask once, so the per-frame check compares numbers only. An
// unknown name gives a negative index and fails the action.
void CrouchNavMesh::OnExecute() {
    const int area = nh::NavMesh::GetAreaFromName(crouchNavArea.value());
    if (area < 0) {
        LogError(nh::Str("no navigation area named \"", crouchNavArea.value(), "\""));
        EndAction(false);
        return;
    }
    crouchNavMask = nh::NavMesh::AreaMask(area);
    crouching_ = false;
    // Checked at once, so an agent already standing in the crouch area does not wait a frame to
    // crouch.
    OnUpdate();
}

// Crouches while the nearest navigation point within 1 m belongs to the crouch area. All areas are
// sampled on purpose: a search limited to the crouch area would also find it from ordinary floor
// close by. When no point is found the agent counts as outside and stands up.
void CrouchNavMesh::OnUpdate() {
    nh::Transform* self = agent();
    nh::NavMeshHit hit;
    const bool low =
        nh::NavMesh::SamplePosition(self->position(), hit, 1.0f, nh::NavMesh::AllAreas) && hit.mask == crouchNavMask;
    if (low == crouching_) return;
    crouching_ = low;
    // Only on a change, so a crouch asked for by other tasks is left alone in between.
    if (NavigationController* c = ControllerOn(self)) {
        c->CrouchToggle(low);
    } else {
        // Looked up on first need and then kept; used only for agents without a
        // NavigationController.
        if (!motor2d) motor2d = self->gameObject().GetComponent<Humanoid::Motor2d>();
        if (Humanoid::Motor2d* m = motor2d.Get()) m->isCrouching = low;
    }
}

void CrouchNavMesh::OnStop(bool) {
    // Undoes only a crouch this task asked for; one set by another task stays.
    if (!crouching_) return;
    crouching_ = false;
    if (NavigationController* c = ControllerOn(agent())) c->CrouchToggle(false);
}

// The strings are the names the registry knows, spelled like the code, "Croutch" and
// "clampSmothing" included. Renaming a class or member does not change its string, and the two
// should be kept in step with the graphs that use them.
NH_REGISTER_TASKS(KillerMotion) {
    // These two types are spelled out because the member types do not tell enough: which enum
    // Speed belongs to, and that the weight lists hold Vector2 entries.
    const nh::VarType speed{nh::VarKind::Enum, nh::VarKind::None, "NavigationController.SpeedNav"};
    const nh::VarType weights{nh::VarKind::List, nh::VarKind::Vector2, {}};
    nh::TaskRegistry::Action<SetAndNavigateToTarget>("SetAndNavigateToTarget")
        .Param("Target", &SetAndNavigateToTarget::Target)
        .Param("TargetMarker", &SetAndNavigateToTarget::TargetMarker)
        .Param("Speed", &SetAndNavigateToTarget::Speed, speed)
        .Param("StoppingDistance", &SetAndNavigateToTarget::StoppingDistance)
        .Param("waitTillComplete", &SetAndNavigateToTarget::waitTillComplete)
        .Param("matchPosition", &SetAndNavigateToTarget::matchPosition)
        .Param("matchRotation", &SetAndNavigateToTarget::matchRotation)
        .Param("matchRotationDuration", &SetAndNavigateToTarget::matchRotationDuration);
    nh::TaskRegistry::Action<Croutch>("Croutch").Param("Toggle", &Croutch::Toggle);
    nh::TaskRegistry::Action<EnemyTriggerModifiedToggle>("EnemyTriggerModifiedToggle")
        .Param("Toggle", &EnemyTriggerModifiedToggle::Toggle);
    nh::TaskRegistry::Action<EnemyIkParameters>("EnemyIkParameters")
        .Param("weightMax", &EnemyIkParameters::weightMax)
        .Param("seconds", &EnemyIkParameters::seconds)
        .Param("distFocusRange", &EnemyIkParameters::distFocusRange)
        .Param("bodyWeight", &EnemyIkParameters::bodyWeight)
        .Param("headWeight", &EnemyIkParameters::headWeight)
        .Param("clampWeight", &EnemyIkParameters::clampWeight)
        .Param("clampHeadWeight", &EnemyIkParameters::clampHeadWeight)
        .Param("clampSmoothing", &EnemyIkParameters::clampSmoothing)
        .Param("lockOnTarget", &EnemyIkParameters::lockOnTarget);
    nh::TaskRegistry::Action<LookIkWeightByDistance>("LookIkWeightByDistance")
        .Param("Seconds", &LookIkWeightByDistance::Seconds)
        .Param("FocusRangeDistance", &LookIkWeightByDistance::FocusRangeDistance)
        .Param("underRangeWeight", &LookIkWeightByDistance::underRangeWeight)
        .Param("inRangeWeight", &LookIkWeightByDistance::inRangeWeight)
        .Param("overRangeWeight", &LookIkWeightByDistance::overRangeWeight)
        .Param("weightMax", &LookIkWeightByDistance::weightMax)
        .Param("bodyWeight", &LookIkWeightByDistance::bodyWeight)
        .Param("headWeight", &LookIkWeightByDistance::headWeight)
        .Param("clampWeight", &LookIkWeightByDistance::clampWeight)
        .Param("clampHeadWeight", &LookIkWeightByDistance::clampHeadWeight)
        .Param("clampSmothing", &LookIkWeightByDistance::clampSmothing)
        .Param("lockedToTarget", &LookIkWeightByDistance::lockedToTarget)
        .Param("LookAtIK", &LookIkWeightByDistance::LookAtIK)
        .Param("IkTargetMarker", &LookIkWeightByDistance::IkTargetMarker)
        .Param("headCollider", &LookIkWeightByDistance::headCollider)
        .Param("headLayerMask", &LookIkWeightByDistance::headLayerMask)
        .Param("ignoreHeadColliderIK", &LookIkWeightByDistance::ignoreHeadColliderIK);
    nh::TaskRegistry::Action<AnimationPlayAndAdjustLayerWeights>("AnimationPlayAndAdjustLayerWeights")
        .Param("AnimationName", &AnimationPlayAndAdjustLayerWeights::AnimationName)
        .Param("LayerWeights", &AnimationPlayAndAdjustLayerWeights::LayerWeights, weights)
        .Param("EndingAnimationName", &AnimationPlayAndAdjustLayerWeights::EndingAnimationName)
        .Param("transitionDuration", &AnimationPlayAndAdjustLayerWeights::transitionDuration)
        .Param("backDuration", &AnimationPlayAndAdjustLayerWeights::backDuration)
        .Param("DefaultLayerWeights", &AnimationPlayAndAdjustLayerWeights::DefaultLayerWeights, weights)
        .Param("waitActionFinished", &AnimationPlayAndAdjustLayerWeights::waitActionFinished)
        .Param("returnToDefault", &AnimationPlayAndAdjustLayerWeights::returnToDefault);
    // Only the area's name is registered; the mask and the motor are worked out by the task as it
    // runs.
    nh::TaskRegistry::Action<CrouchNavMesh>("CrouchNavMesh").Param("crouchNavArea", &CrouchNavMesh::crouchNavArea);
}

} // namespace GraphTasks
