/*
 * Runs each chase as one routine. SpawnKillerEvent calls Spawn, which ends a running chase, draws
 * a duration and starts Chase; that places the killer, shows it, lets it run, slows it down and
 * finally calls Despawn, which raises DespawnEvent and hides the object. Spawn, Despawn, OnDisable
 * and OnDestroy go through StopChase, so chase_ refers to at most one live chase.
 */
#include "world/maze/ZuvKiller.h"

#include "engine/anim/Animator.h"
#include "engine/base/Random.h"
#include "engine/nav/GridAgents.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Physics2D.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Scheduler.h"
#include "world/maze/Mirel.h"
#include "world/maze/ZuvSpawnPt.h"

NH_REGISTER(ZuvKiller, "ZuvKiller")
    .Field("ChaseTime", &ZuvKiller::ChaseTime)
    .Field("SafeTime", &ZuvKiller::SafeTime)
    .Field("RunSpeed", &ZuvKiller::RunSpeed)
    .Field("player", &ZuvKiller::player)
    .Op("Despawn", &ZuvKiller::Despawn);

// Subscribed from Awake to OnDestroy, not while enabled: the killer is inactive between chases and
// must still hear the spawn event.
void ZuvKiller::Awake() { ZuvSpawnPt::SpawnKillerEvent.Add(this, &ZuvKiller::Spawn); }

void ZuvKiller::OnDestroy() {
    ZuvSpawnPt::SpawnKillerEvent.Remove(this, &ZuvKiller::Spawn);
    StopChase();
}

void ZuvKiller::Start() {
    FindReferences();
    // Active in the scene so that it is made; hidden until a spawn point releases it.
    gameObject().SetActive(false);
}

// Looks the parts up once, even if some are missing. Spawn and SetPathTarget call it as well, so
// they do not depend on Start having run.
void ZuvKiller::FindReferences() {
    if (referencesFound_) return;
    referencesFound_ = true;
    animator = GetComponent<nh::Animator>();
    if (!animator) animator = GetComponentInChildren<nh::Animator>(true);
    seeker = GetComponent<nh::GridSeeker>();
    destinationSetter = GetComponent<nh::GridDestinationSetter>();
    aiLerp = GetComponent<nh::GridPathFollower>();
}

void ZuvKiller::Update() {
    nh::Animator* anim = animator.Get();
    nh::GridPathFollower* follower = aiLerp.Get();
    if (!anim || !follower) return;
    anim->SetFloat("DirX", follower->velocity().x);
    anim->SetFloat("DirY", follower->velocity().y);
}

void ZuvKiller::OnTriggerEnter2D(nh::Collider2D& other) {
    if (other.gameObject().CompareTag("PlayerZuv")) KillPlayerEvent.Raise();
}

nh::Transform* ZuvKiller::PathTarget() const { return pathTarget.Get(); }

void ZuvKiller::SetPathTarget(nh::Transform* target) {
    FindReferences();
    if (nh::GridDestinationSetter* setter = destinationSetter.Get()) setter->target = target;
    // Kept even without a setter, because PathTarget returns it and Chase falls back on it when
    // player is empty.
    pathTarget = target;
}

bool ZuvKiller::chasing() const { return nh::Scheduler::IsRunning(chase_); }

void ZuvKiller::StopChase() {
    // When the chase itself calls Despawn, the routine is still executing and must not be killed
    // from inside; leavingFromChase_ marks that case.
    if (!leavingFromChase_ && nh::Scheduler::IsRunning(chase_)) nh::Scheduler::Kill(chase_);
}

void ZuvKiller::Spawn(nh::Transform* spawnPoint) {
    FindReferences();
    StopChase();
    // The position is copied here, so the chase no longer needs the spawn point. Without one the
    // killer starts where it stands.
    const nh::Vector3 at = spawnPoint ? spawnPoint->position() : transform().position();
    // With ChaseTime {5, 10} the draw is used as it is; with {-1, -1} it is -1 and becomes 80000.
    const float duration = ChaseDuration(nh::Random::Range(ChaseTime.x, ChaseTime.y));
    chase_ = nh::Scheduler::RunLinked(Chase(this, at, duration), *this, nh::Segment::Update, "Chase");
}

nh::Routine ZuvKiller::Chase(nh::Ref<ZuvKiller> self, nh::Vector3 spawnAt, float duration) {
    if (ZuvKiller* killer = self.Get()) {
        if (nh::GridPathFollower* follower = killer->aiLerp.Get()) follower->speed = killer->RunSpeed;
        killer->transform().SetPosition(spawnAt);
        if (nh::GridPathFollower* follower = killer->aiLerp.Get()) follower->Teleport({spawnAt.x, spawnAt.y});
    }
    co_await nh::WaitSeconds(0.5f);
    if (ZuvKiller* killer = self.Get()) killer->gameObject().SetActive(true);
    co_await nh::WaitSeconds(duration);
    if (ZuvKiller* killer = self.Get())
        if (nh::GridPathFollower* follower = killer->aiLerp.Get()) follower->speed = 1;
    while (true) {
        ZuvKiller* killer = self.Get();
        if (!killer) co_return;
        const Mirel* avatar = killer->player.Get();
        const nh::Transform* target = avatar ? &avatar->transform() : killer->pathTarget.Get();
        // The comparison is strict, so at exactly 4 units the killer keeps trailing. With neither
        // an avatar nor a path target there is nothing to trail, and it leaves.
        if (!target || nh::Vector3::Distance(killer->transform().position(), target->position()) > LeaveDistance) break;
        co_await nh::NextFrame();
    }
    co_await nh::NextFrame();
    if (ZuvKiller* killer = self.Get()) {
        // Set around this one call only, so that later calls to StopChase can end a chase again.
        killer->leavingFromChase_ = true;
        killer->Despawn();
        killer->leavingFromChase_ = false;
    }
}

void ZuvKiller::Despawn() {
    StopChase();
    DespawnEvent.Raise(SafeTime);
    gameObject().SetActive(false);
}

void ZuvKiller::OnDisable() {
    // Hidden by the controller (a maze load, the title screen): the chase ends with it.
    StopChase();
}
