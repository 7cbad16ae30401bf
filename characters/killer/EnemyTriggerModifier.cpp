/*
 * Switches its own object on and off from a scheduler loop that starts one second after Awake.
 * Awake also subscribes to the global toggle, and Stop undoes all of it: the pending start, the
 * loop and the subscription. The delayed call and the loop hold a reference that they resolve
 * again after waiting, since the component may be destroyed in between.
 */
#include "characters/killer/EnemyTriggerModifier.h"

#include "core/hub/Message.h"
#include "engine/object/GameObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Scheduler.h"

NH_REGISTER(EnemyTriggerModifier, "EnemyTriggerModifier")
    .Field("updateRate", &EnemyTriggerModifier::updateRate)
    .Field("distToEnemy", &EnemyTriggerModifier::distToEnemy)
    .Field("Enemies", &EnemyTriggerModifier::Enemies)
    .Op("ToggleActive", &EnemyTriggerModifier::ToggleActive)
    .Op("Stop", &EnemyTriggerModifier::Stop);

void EnemyTriggerModifier::Awake() {
    toggle_ = Message::EnemyTriggersModifiedToggle.Subscribe(this, &EnemyTriggerModifier::ToggleActive);
    nh::Ref<EnemyTriggerModifier> self(this);
    startDelay_ = nh::Scheduler::CallDelayed(1.0f, [self] {
        if (EnemyTriggerModifier* m = self.Get()) {
            m->startDelay_ = {};
            m->checkRoutine_ = nh::Scheduler::Run(CheckLoop(self));
        }
    });
}

void EnemyTriggerModifier::OnDestroy() { Stop(); }

void EnemyTriggerModifier::ToggleActive(bool toggle) { gameObject().SetActive(toggle); }

void EnemyTriggerModifier::Stop() {
    nh::Scheduler::Kill(startDelay_);
    nh::Scheduler::Kill(checkRoutine_);
    startDelay_ = {};
    checkRoutine_ = {};
    toggle_.Reset();
}

nh::Routine EnemyTriggerModifier::CheckLoop(nh::Ref<EnemyTriggerModifier> self) {
    while (true) {
        EnemyTriggerModifier* m = self.Get();
        if (!m) co_return;
        // The rate is read on every round, so a changed updateRate applies from the next wait.
        co_await nh::WaitSeconds(m->updateRate);
        if (EnemyTriggerModifier* again = self.Get())
            again->Check();
        else
            co_return;
    }
}

void EnemyTriggerModifier::Check() {
    bool measured = false;
    bool near = false;
    const nh::Vector3 here = transform().position();
    for (const nh::Ref<nh::Transform>& enemy : Enemies) {
        const nh::Transform* e = enemy.Get();
        if (!e || !e->gameObject().activeInHierarchy()) continue;
        measured = true;
        // The limit itself is not near: with distToEnemy 5, enemies at 4 and 9 switch the object
        // off, while enemies at 5 and 9 leave it on.
        if (nh::Vector3::Distance(e->position(), here) < distToEnemy) near = true;
    }
    if (!measured) return;
    // Compares the object's own flag, so an inactive parent is not mistaken for a state set here.
    if (gameObject().activeSelf() != !near) gameObject().SetActive(!near);
}
