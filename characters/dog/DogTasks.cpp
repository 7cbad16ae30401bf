/*
 * Gives a dog's behaviour graph its senses and its choice of patrol point. Noise messages reach
 * DogHeardNoiseAlert::SendAlert, which looks for the source and latches an alert; a later OnCheck
 * turns that latch into graph events, testing sight first when the dog is free. DogTouch picks a
 * target by closeness and DogCheckTarget drops one that has died. These three conditions each read
 * the captives through an ActiveVictimLookup of their own, and otherwise meet only through bound
 * parameters such as Target, ChaseTarget and isChasing.
 */
#include "characters/dog/DogTasks.h"

#include "characters/KillerSightTasks.h"
#include "core/hub/Message.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/graph/TaskRegistry.h"
#include "engine/object/GameObject.h"
#include "engine/object/World.h"
#include "engine/time/Scheduler.h"
#include "engine/time/Time.h"

namespace GraphTasks {

namespace {

// Gives null when the task has no agent object, so callers test the result before using it.
nh::Transform* AgentTransform(const nh::Task& task) {
    nh::GameObject* agent = task.agentObject();
    return agent ? &agent->transform() : nullptr;
}

// The edge counts as inside: a distance exactly equal to range passes.
bool Within(nh::Vector3 a, nh::Vector3 b, float range) { return nh::Vector3::Distance(a, b) <= range; }

} // namespace

std::vector<ActiveVictimList::Victim> ActiveVictimLookup::Victims(bool activeOnly) {
    nh::Component* component = found_.Get();
    // nextSearch_ starts at -1, so the first call searches at once. A search that fails at time 10
    // sets it to 12, and calls before then return an empty list without walking the scene.
    if (!component && nh::Time::time() >= nextSearch_) {
        nextSearch_ = nh::Time::time() + RetrySeconds;
        if (ActiveVictimList* list = nh::FindObjectOfType<ActiveVictimList>()) {
            // The list is a plain interface, so it is cast across to its component side to be kept
            // in a Ref, and cast back on each call below.
            component = dynamic_cast<nh::Component*>(list);
            found_ = component;
        }
    }
    const auto* list = dynamic_cast<const ActiveVictimList*>(component);
    if (!list) return {};
    return activeOnly ? list->ActiveVictims() : list->AllVictims();
}

// Without this the hub would keep handlers bound to a destroyed task. If the scene event already
// ran Destroy, the flags turn this second call into nothing.
DogHeardNoiseAlert::~DogHeardNoiseAlert() { Destroy(); }

std::string DogHeardNoiseAlert::OnInit() {
    subscribed_ = true;
    Message::Detectable::NoiseMadeDogOnlyEvent.Add(this, &DogHeardNoiseAlert::SendAlert);
    Message::SceneDestroyEvent.Add(this, &DogHeardNoiseAlert::Destroy);
    return {};
}

// Listening again on every enable: a dog whose state left and re-entered hearing must not hear only
// shots from then on.
void DogHeardNoiseAlert::OnEnable() {
    // One Add per Remove: a repeated enable must not register the handler twice. After scene
    // clean-up subscribed_ is false, so a late enable does not start listening again.
    if (listening_ || !subscribed_) return;
    listening_ = true;
    Message::Detectable::NoiseMadeEvent.Add(this, &DogHeardNoiseAlert::SendAlert);
}

// The dog-only noises stay heard until scene clean-up.
void DogHeardNoiseAlert::OnDisable() {
    if (!listening_) return;
    listening_ = false;
    Message::Detectable::NoiseMadeEvent.Remove(this, &DogHeardNoiseAlert::SendAlert);
}

void DogHeardNoiseAlert::Destroy() {
    // Comes before the subscribed_ test because the raw noises are tracked by a flag of their own,
    // listening_.
    OnDisable();
    if (!subscribed_) return;
    subscribed_ = false;
    Message::Detectable::NoiseMadeDogOnlyEvent.Remove(this, &DogHeardNoiseAlert::SendAlert);
    Message::SceneDestroyEvent.Remove(this, &DogHeardNoiseAlert::Destroy);
}

// Filters a noise by the dog's state, then by distance, then by who stands near it. Each path that
// finds no source also wipes a latch left by an earlier noise that no check has used yet.
void DogHeardNoiseAlert::SendAlert(nh::Vector3 position, float radius) {
    nh::Transform* self = AgentTransform(*this);
    if (!self || Ignore.value() || windDown_.isRunning() || isChasing.value() || CantReach.value() || isDead.value() ||
        radius <= 1.0f || Cooldown.value() > 0) {
        isAlerted_ = false;
        return;
    }
    const float distance = nh::Vector3::Distance(self->position(), position);
    // Both ends are inclusive: with an AggroRange of 15, a noise at exactly 15 is heard and one at
    // 15.1 is not.
    if (distance < minRange.value() || distance > AggroRange.value()) {
        isAlerted_ = false;
        return;
    }
    // Starts for a noise in range before its source is known, so a noise that matches nobody also
    // makes the dog ignore others for WindDownTime.
    windDown_.SetRunning(true);
    // The callback owns a copy of the flag instead of capturing the task, which may be destroyed
    // before the delay ends.
    nh::Scheduler::CallDelayed(WindDownTime.value(), [flag = windDown_]() mutable { flag.SetRunning(false); });
    // ChaseTarget keeps naming the same transform; it is that transform which moves to the noise,
    // whether or not a source is found below.
    if (nh::Transform* chase = ChaseTarget.value().Get()) chase->SetPosition(position);

    Detectable::SightDetectable* player = Player.value().Get();
    // The player is tested first and so wins over a victim standing closer to the noise.
    if (player && Within(player->transform().position(), position, SourceMatchRange)) {
        Target.Set(nh::Ref<nh::Transform>(&player->transform()));
        TargetDetectable.Set(nh::Ref<Detectable::SightDetectable>(player));
        isAlerted_ = true;
        return;
    }
    // The first match in list order is taken, not the nearest: a victim 2.9 m from the noise beats
    // a later one at 0.5 m.
    for (const ActiveVictimList::Victim& victim : victims_.Victims(true)) {
        if (!victim.transform || victim.health <= 0) continue;
        if (!Within(victim.transform->position(), position, SourceMatchRange)) continue;
        Target.Set(nh::Ref<nh::Transform>(victim.transform));
        // This may store an empty reference, in which case LineOfSight fails unless
        // ignoreLineOfSight is set.
        TargetDetectable.Set(nh::Ref<Detectable::SightDetectable>(victim.sightDetectable));
        isAlerted_ = true;
        return;
    }
    isAlerted_ = false;
}

void DogHeardNoiseAlert::SendDogEvent(const std::string& name) {
    // An empty name means no event is wanted for this case.
    if (name.empty()) return;
    if (nh::GraphOwner* target = dog.value().Get())
        target->SendEvent(name);
    else
        SendEvent(name);
}

// CanSeePlayer is written only when the sight points are really tested. With ignoreLineOfSight
// set, or without an agent or target, it keeps its previous value.
bool DogHeardNoiseAlert::LineOfSight() {
    if (ignoreLineOfSight.value()) return true;
    nh::Transform* self = AgentTransform(*this);
    Detectable::SightDetectable* target = TargetDetectable.value().Get();
    if (!self || !target) return false;
    // The cone is the whole viewAngle either side of the dog's nose, not half of it.
    const SightLine line{offsetAgent.value(), offsetTarget.value(), viewAngle.value(), sightLayers.value().value};
    // One visible point is enough, so a target that is partly covered still counts as seen.
    for (const nh::Ref<nh::Transform>& pointRef : target->SightColliders) {
        const nh::Transform* point = pointRef.Get();
        if (!point || !SightPointVisible(*self, *point, line)) continue;
        CanSeePlayer.Set(true);
        return true;
    }
    CanSeePlayer.Set(false);
    return false;
}

bool DogHeardNoiseAlert::OnCheck() {
    if (isDead.value()) return false;
    if (!isFree.value()) {
        // While the dog barks the latch is kept, so the noise can still be answered by a check
        // after the barking, unless a later noise clears it.
        if (isBarking.value() || !isAlerted_) return false;
        isAlerted_ = false;
        SendDogEvent(HeardAndSeenEvent.value());
        return true;
    }
    // A blocked check leaves the latch set, so the alert can take effect once the path is valid.
    if (!isAlerted_ || isChasing.value() || CantReach.value() || Cooldown.value() > 0 || !isValidPath.value())
        return false;
    if (LineOfSight()) {
        // From here on the test above turns later checks away and SendAlert refuses noises, so the
        // event goes out once per chase.
        isChasing.Set(true);
        SendDogEvent(HeardAndSeenEvent.value());
    } else if (Target.value().Get() != SearchTarget.value().Get() && !isChasing.value()) {
        // The latch stays set, so this is sent again at each check until Target equals
        // SearchTarget, a chase begins or the alert is cleared.
        SendDogEvent(HeardEvent.value());
    }
    // True also when no event was sent, as when the dog is already searching for this target.
    return true;
}

// A dead victim leaves the creator's active list when it dies, so the victim is looked for among all of
// them: a target that died is dropped whichever list holds it now.
bool DogCheckTarget::OnCheck() {
    nh::Transform* target = Target.value().Get();
    // The player is left to other logic: this check never empties Target while it names the
    // player.
    if (!target || target == player.value().Get()) return false;
    for (const ActiveVictimList::Victim& victim : victims_.Victims(false)) {
        if (victim.transform != target) continue;
        // The first entry for the target decides, so repeated entries are not compared.
        if (victim.health > 0) return false;
        Target.Set(nh::Ref<nh::Transform>());
        return true;
    }
    // A target found in no list, or a scene without a list, leaves Target untouched.
    return false;
}

bool DogTouch::OnCheck() {
    if (isChasing.value()) return false;
    nh::Transform* self = AgentTransform(*this);
    if (!self) return false;
    const float range = TouchRange.value();
    nh::Transform* player = Player.value().Get();
    if (player && Within(self->position(), player->position(), range)) {
        Target.Set(nh::Ref<nh::Transform>(player));
        if (nh::Transform* chase = ChaseTarget.value().Get()) chase->SetPosition(player->position());
        // Unlike the victim branch, this answers true at every check while the player stays in
        // range, even if already the Target.
        return true;
    }
    for (const ActiveVictimList::Victim& victim : victims_.Victims(true)) {
        if (!victim.transform || victim.health <= 0 || !Within(self->position(), victim.transform->position(), range))
            continue;
        // Ends the whole search rather than skipping one entry: while the current target is in
        // reach, victims later in the list cannot take its place.
        if (victim.transform == Target.value().Get()) return false;
        Target.Set(nh::Ref<nh::Transform>(victim.transform));
        if (nh::Transform* chase = ChaseTarget.value().Get()) chase->SetPosition(victim.transform->position());
        return true;
    }
    return false;
}

// With 4 points and the current one at 3, a draw of 3 wraps to 0 and a draw of 1 stays 1. The
// point after the current one is therefore twice as likely as the others. A single point is always
// picked again.
int DogNextPatrolPoint::PickIndex(int count, int drawn, int currentIndex) {
    if (count <= 0) return -1;
    return drawn == currentIndex ? (drawn + 1) % count : drawn;
}

void DogNextPatrolPoint::OnExecute() {
    // With a maximum of 4 the count runs 0, 1, 2, 3, 0. It advances even when the task then fails
    // for lack of points.
    int cycle = patrolCycle.value() + 1;
    if (cycle >= patrolCycleMax.value()) cycle = 0;
    patrolCycle.Set(cycle);

    std::vector<nh::Transform*> points;
    // Entries that are not live transforms are dropped, so the indices below refer to the filtered
    // list and not to patrolPoints.
    for (const nh::Value& entry : patrolPoints.value())
        if (const nh::Ref<nh::Component>* ref = entry.As<nh::Ref<nh::Component>>())
            if (auto* point = dynamic_cast<nh::Transform*>(ref->Get())) points.push_back(point);
    if (points.empty()) {
        LogError("no patrol points");
        EndAction(false);
        return;
    }
    const int count = static_cast<int>(points.size());
    // Stays -1 when the current point is empty or not listed; no draw equals that, so the draw
    // stands as it is. For a point listed twice the last index is used.
    int currentIndex = -1;
    for (int i = 0; i < count; ++i)
        if (points[size_t(i)] == currentPoint.value().Get()) currentIndex = i;
    // Drawn over the whole list: the last point is as likely as the others.
    const int index = PickIndex(count, nh::Random::Range(0, count), currentIndex);
    currentPoint.Set(nh::Ref<nh::Transform>(points[size_t(index)]));
    EndAction(true);
}

NH_REGISTER_TASKS(Dog) {
    using nh::VarKind;
    using nh::VarType;
    // Parameters that hold components need their component type spelled out; plain values such as
    // bool and float are registered without one.
    const VarType transform{VarKind::Component, VarKind::None, "Transform"};
    const VarType detectable{VarKind::Component, VarKind::None, "SightDetectable"};
    const VarType owner{VarKind::Component, VarKind::None, "GraphOwner"};
    const VarType transforms{VarKind::List, VarKind::Component, "Transform"};
    nh::TaskRegistry::Condition<DogHeardNoiseAlert>("DogHeardNoiseAlert")
        .Param("isDead", &DogHeardNoiseAlert::isDead)
        .Param("roarSFX", &DogHeardNoiseAlert::roarSFX)
        .Param("isFree", &DogHeardNoiseAlert::isFree)
        .Param("CantReach", &DogHeardNoiseAlert::CantReach)
        .Param("Cooldown", &DogHeardNoiseAlert::Cooldown)
        .Param("isValidPath", &DogHeardNoiseAlert::isValidPath)
        .Param("isBarking", &DogHeardNoiseAlert::isBarking)
        .Param("ChaseTarget", &DogHeardNoiseAlert::ChaseTarget, transform)
        .Param("SearchTarget", &DogHeardNoiseAlert::SearchTarget, transform)
        .Param("Target", &DogHeardNoiseAlert::Target, transform)
        .Param("TargetDetectable", &DogHeardNoiseAlert::TargetDetectable, detectable)
        .Param("Player", &DogHeardNoiseAlert::Player, detectable)
        .Param("Ignore", &DogHeardNoiseAlert::Ignore)
        .Param("isChasing", &DogHeardNoiseAlert::isChasing)
        .Param("IgnoreDebug", &DogHeardNoiseAlert::IgnoreDebug)
        .Param("AggroRange", &DogHeardNoiseAlert::AggroRange)
        .Param("minRange", &DogHeardNoiseAlert::minRange)
        .Param("viewAngle", &DogHeardNoiseAlert::viewAngle)
        .Param("sightLayers", &DogHeardNoiseAlert::sightLayers)
        .Param("offsetAgent", &DogHeardNoiseAlert::offsetAgent)
        .Param("offsetTarget", &DogHeardNoiseAlert::offsetTarget)
        .Param("dog", &DogHeardNoiseAlert::dog, owner)
        .Param("HeardAndSeenEvent", &DogHeardNoiseAlert::HeardAndSeenEvent)
        .Param("HeardEvent", &DogHeardNoiseAlert::HeardEvent)
        .Param("CanSeePlayer", &DogHeardNoiseAlert::CanSeePlayer)
        .Param("WindDownTime", &DogHeardNoiseAlert::WindDownTime)
        .Param("ignoreLineOfSight", &DogHeardNoiseAlert::ignoreLineOfSight);
    nh::TaskRegistry::Condition<DogCheckTarget>("DogCheckTarget")
        .Param("player", &DogCheckTarget::player, transform)
        .Param("Target", &DogCheckTarget::Target, transform);
    // Player is bound as a Transform here but as a SightDetectable in DogHeardNoiseAlert, so the
    // shared name does not mean a shared type.
    nh::TaskRegistry::Condition<DogTouch>("DogTouch")
        .Param("TouchRange", &DogTouch::TouchRange)
        .Param("isChasing", &DogTouch::isChasing)
        .Param("ChaseTarget", &DogTouch::ChaseTarget, transform)
        .Param("Target", &DogTouch::Target, transform)
        .Param("Player", &DogTouch::Player, transform)
        .Param("CantReach", &DogTouch::CantReach);
    nh::TaskRegistry::Action<DogNextPatrolPoint>("DogNextPatrolPoint")
        .Param("patrolPoints", &DogNextPatrolPoint::patrolPoints, transforms)
        .Param("currentPoint", &DogNextPatrolPoint::currentPoint, transform)
        .Param("patrolCycle", &DogNextPatrolPoint::patrolCycle)
        .Param("patrolCycleMax", &DogNextPatrolPoint::patrolCycleMax);
}

} // namespace GraphTasks
