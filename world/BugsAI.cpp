/*
 * Drives one crawling insect from two independent loops. Start launches a per-frame tick that
 * moves and steers it, while the coroutine Alive, started and killed by the visibility callbacks,
 * times bursts and rests. They meet in the flag Sleep, which Alive flips and the tick reads. Death
 * comes from the spray event or from a loader, and both ways end in ShowDeath, which swaps the
 * model for the splat and stops the insect after a delay.
 */
#include "world/BugsAI.h"

#include "core/hub/Message.h"
#include "core/toolkit/TickUtil.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Quaternion.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Scheduler.h"
#include "engine/time/Time.h"
#include "interactables/BugSprayItem.h"

NH_REGISTER(BugsAI, "BugsAI")
    .Field("SpeedRange", &BugsAI::SpeedRange)
    .Field("ScaleRange", &BugsAI::ScaleRange)
    .Field("RunRange", &BugsAI::RunRange)
    .Field("WaitRange", &BugsAI::WaitRange)
    .Field("smoothing", &BugsAI::smoothing)
    .Field("rotSpeed", &BugsAI::rotSpeed)
    .Field("BugTarget", &BugsAI::BugTarget)
    .Field("speed", &BugsAI::speed)
    .Field("targetpos", &BugsAI::targetpos)
    .Field("bugscale", &BugsAI::bugscale)
    .Field("waittime", &BugsAI::waittime)
    .Field("RunTime", &BugsAI::RunTime)
    .Field("Sleep", &BugsAI::Sleep)
    .Field("canDamage", &BugsAI::canDamage)
    .Field("audioSource", &BugsAI::audioSource)
    .Field("splat", &BugsAI::splat)
    .Field("Bug", &BugsAI::Bug)
    .Field("dead", &BugsAI::dead)
    .Op("LoadDeath", &BugsAI::LoadDeath);

void BugsAI::OnEnable() { OrsolinClone::BugSprayItem::KillBugEvent.Add(this, &BugsAI::Dead); }

void BugsAI::OnDisable() { OrsolinClone::BugSprayItem::KillBugEvent.Remove(this, &BugsAI::Dead); }

// The RunTime drawn here lasts for the first burst started afterwards, because Alive draws a new
// one only when a burst has ended.
void BugsAI::Start() {
    speed = SpeedRange.RandomValue();
    RunTime = RunRange.RandomValue();
    waittime = WaitRange.RandomValue();
    bugscale = ScaleRange.RandomValue();
    nh::Scheduler::Run(TickUtil::Update([this] { BugUpdate(); }, *this), "BugsAI");
    transform().SetLocalScale({bugscale, bugscale, bugscale});
}

void BugsAI::BugUpdate() {
    if (Sleep) return;
    const float dt = nh::Time::deltaTime();
    nh::Transform& self = transform();
    // With speed 2 and a frame of 0.02 s the step is 2 * 1.5 * 0.02 = 0.06 units.
    self.Translate(nh::Vector3::forward() * (speed * ForwardFactor * dt));
    if (nh::Transform* target = BugTarget.Get()) {
        // Both positions are local, so the direction is right as long as insect and target share a
        // parent space.
        const nh::Vector3 toTarget = target->localPosition() - self.localPosition();
        // A zero vector has no direction to look along, so an insect exactly on its target keeps
        // its heading.
        if (toTarget.sqrMagnitude() > 0.0f) {
            const nh::Quaternion look = nh::Quaternion::LookRotation(toTarget);
            self.SetLocalRotation(nh::Quaternion::Slerp(self.localRotation(), look, rotSpeed * dt));
        }
    }
    // Insects crawl on the surface: only the heading turns.
    self.SetLocalEulerAngles({0.0f, self.localEulerAngles().y, 0.0f});
}

nh::Routine BugsAI::Alive() {
    if (nh::AudioSource* scuttle = audioSource.Get()) scuttle->Play();
    for (;;) {
        Sleep = false;
        waittime = WaitRange.RandomValue();
        co_await nh::WaitSeconds(RunTime);
        Sleep = true;
        RunTime = RunRange.RandomValue();
        co_await nh::WaitSeconds(waittime);
    }
}

// Two Alive loops at once would both write Sleep and break the rhythm, so OnBecameVisible asks
// this first.
bool BugsAI::isRunningBursts() const { return nh::Scheduler::IsRunning(aliveHandle); }

void BugsAI::OnBecameVisible() {
    // The splat stays in view after death; seeing it must not set the insect crawling again.
    if (dead || isRunningBursts()) return;
    aliveHandle = nh::Scheduler::RunLinked(Alive(), gameObject());
}

void BugsAI::OnBecameInvisible() {
    // Killing the loop leaves Sleep as it was: an insect lost from view in a burst crawls on, one
    // lost in a rest stays still.
    nh::Scheduler::Kill(aliveHandle);
    aliveHandle = {};
}

void BugsAI::OnTriggerEnter(nh::Collider& other) {
    if (!canDamage || dead || !other.gameObject().CompareTag("Player")) return;
    nh::Transform& player = other.gameObject().transform();
    Message::HumanoidEvents::SmallDamageEvent.Raise(&player, player.position(), -player.forward(), BiteDamage);
}

void BugsAI::Dead(nh::Transform* bug) {
    // The event reaches each subscribed insect, so the transform picks out the one that was hit.
    if (bug != &transform() || dead) return;
    dead = true;
    ShowDeath();
}

void BugsAI::LoadDeath() {
    // Dead cannot serve here, since it returns at once when the flag is already set.
    if (dead) ShowDeath();
}

void BugsAI::ShowDeath() {
    if (nh::Collider* collider = GetComponent<nh::Collider>()) world().Destroy(*collider);
    if (nh::AudioSource* scuttle = audioSource.Get()) scuttle->Stop();
    if (nh::GameObject* model = Bug.Get()) model->SetActive(false);
    if (nh::GameObject* remains = splat.Get()) remains->SetActive(true);
    nh::Ref<BugsAI> self = this;
    nh::Scheduler::CallDelayed(StopAfterDeath, [self] {
        BugsAI* bug = self.Get();
        if (!bug) return;
        // Sleep halts the tick, and the loop must be killed as well, or its next pass would clear
        // Sleep and set the dead insect moving.
        bug->Sleep = true;
        nh::Scheduler::Kill(bug->aliveHandle);
        bug->aliveHandle = {};
    });
}
