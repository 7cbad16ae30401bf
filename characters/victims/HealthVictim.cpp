/*
 * Turns the shared damage events into health changes on one captive. While the component is
 * enabled, three subscriptions deliver each hit to a handler, which ignores it unless its
 * transform is this object's own. Accepted hits scale the amount, pass through SetHealthMeter and
 * end in DeathCheck, so the health is stored before death is judged.
 */
#include "characters/victims/HealthVictim.h"

#include "core/achievements/AchievementManager.h"
#include "core/hub/Message.h"
#include "engine/base/Format.h"
#include "engine/base/Log.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/TypeRegistry.h"

NH_REGISTER(HealthVictim, "HealthVictim")
    .Field("healthMeter", &HealthVictim::healthMeter)
    .Field("DamageMultiplier", &HealthVictim::DamageMultiplier)
    .Field("OnDamageEvent", &HealthVictim::OnDamageEvent)
    .Field("OnDeathEvent", &HealthVictim::OnDeathEvent)
    .Field("onHealthChangeEvent", &HealthVictim::onHealthChangeEvent)
    .Field("isDying", &HealthVictim::isDying)
    .Op("SetHealth", &HealthVictim::SetHealth)
    .Op("Damage", static_cast<void (HealthVictim::*)(float)>(&HealthVictim::Damage))
    .Op("DamageLessShake", &HealthVictim::DamageLessShake)
    .Op("setIsDying", &HealthVictim::setIsDying);

void HealthVictim::OnEnable() {
    special_ = Message::HumanoidEvents::SpecialDamageEvent.Subscribe(this, &HealthVictim::SpecialDamage);
    hit_ = Message::HumanoidEvents::DamageEvent.Subscribe(
        this,
        static_cast<void (HealthVictim::*)(nh::Transform*, nh::Vector3, nh::Vector3, float)>(&HealthVictim::Damage));
    gun_ = Message::GunDamageEvent.Subscribe(this, &HealthVictim::GunDamage);
}

void HealthVictim::OnDisable() {
    special_ = {};
    hit_ = {};
    gun_ = {};
}

void HealthVictim::SetHealthMeter(float value) {
    nh::Log::Info(nh::Str("Victim health: ", value));
    // Listeners run before the field is written: they get the new value as argument, while
    // healthMeter still reads the old one. The value is not clamped, so it can go below 0.
    if (value != healthMeter) onHealthChangeEvent.Invoke(value);
    healthMeter = value;
}

void HealthVictim::SpecialDamage(nh::Transform* hit, nh::Vector3, nh::Vector3, float amount, DamageType) {
    if (hit != &transform()) return;
    SetHealthMeter(healthMeter - DamageMultiplier * amount);
    DeathCheck();
}

void HealthVictim::Damage(nh::Transform* hit, nh::Vector3, nh::Vector3, float amount) {
    if (hit == &transform()) Damage(amount);
}

void HealthVictim::GunDamage(nh::Collider* hit, float, nh::Vector3) {
    // The collider must sit on this very object; one on a child has its own transform and is
    // ignored.
    if (!hit || &hit->transform() != &transform()) return;
    if (AchievementManager* manager = AchievementManager::instance.Get()) manager->UnlockAchievement("TheNewSlasher");
    // With a multiplier of 1, health runs 100, 70, 40, 10, -20, so the fourth shot kills.
    Damage(30.0f);
}

// Skips DeathCheck, so a caller that sets 0 gets no death event from this call.
void HealthVictim::SetHealth(float value) { SetHealthMeter(value); }

void HealthVictim::Damage(float amount) {
    SetHealthMeter(healthMeter - DamageMultiplier * amount);
    OnDamageEvent.Invoke();
    DeathCheck();
}

void HealthVictim::DamageLessShake(float amount) { Damage(amount); }

void HealthVictim::DeathCheck() {
    if (healthMeter > 0 || isDying) return;
    // Set before the event, so a listener that deals more damage cannot fire it again.
    isDying = true;
    OnDeathEvent.Invoke();
}
