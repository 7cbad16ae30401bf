#include "characters/Health.h"

#include "core/hub/Message.h"
#include "engine/base/Log.h"
#include "engine/base/Quaternion.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"

namespace Humanoid {

NH_REGISTER(Health, "Health")
    .Field("HealthMeter", &Health::HealthMeter)
    .Field("DamageMultiplier", &Health::DamageMultiplier)
    .Field("knifeDamage", &Health::knifeDamage)
    .Field("gunDamage", &Health::gunDamage)
    .Field("damageThreshold", &Health::damageThreshold)
    .Field("healthCollider", &Health::healthCollider)
    .Field("healthColliders", &Health::healthColliders)
    .Field("bloodParticles", &Health::bloodParticles)
    .Field("bloodDecalSpawner", &Health::bloodDecalSpawner)
    .Field("OnHurtEvent", &Health::OnHurtEvent)
    .Field("OnDeathEvent", &Health::OnDeathEvent)
    .Field("OnTakenEnoughDamageEvent", &Health::OnTakenEnoughDamageEvent)
    .Field("DisableCollidersOnDeath", &Health::DisableCollidersOnDeath)
    .Op("LoadHealth", &Health::LoadHealth)
    .Op("RestoreHealth", &Health::RestoreHealth)
    .Op("ResetRecentDamage", &Health::ResetRecentDamage)
    .Op("Dead", &Health::Dead);

void Health::OnEnable() { Subscribe(true); }
void Health::OnDisable() { Subscribe(false); }

void Health::Subscribe(bool on) {
    // Pointers to virtual operations dispatch virtually: a derived health's overrides receive the hits.
    if (on) {
        Message::GunDamageEvent.Add(this, &Health::Damage);
        Message::SprayDamageEvent.Add(this, &Health::SprayDamage);
    } else {
        Message::GunDamageEvent.Remove(this, &Health::Damage);
        Message::SprayDamageEvent.Remove(this, &Health::SprayDamage);
    }
}

void Health::Awake() { startingHealth_ = HealthMeter; }

// A meter loaded from a save before the first frame is the character's state, not its start: the start
// stays the authored one (taken at creation), so a later RestoreHealth goes back to that.
void Health::Start() {
    if (!loaded_) startingHealth_ = HealthMeter;
}

bool Health::IsHealthCollider(const nh::Collider* collider) const {
    if (!collider) return false;
    if (collider == healthCollider.Get()) return true;
    for (const nh::Ref<nh::Collider>& listed : healthColliders)
        if (listed.Get() == collider) return true;
    return false;
}

void Health::Damage(nh::Collider* hitTransform, float amount, nh::Vector3 hitPt) {
    // Every health in the scene logs every gun hit, before it knows whether the hit is its own.
    nh::Log::Info("HIT by ", hitTransform ? hitTransform->gameObject().name() : std::string("nothing"));
    if (!IsHealthCollider(hitTransform)) return;
    if (amount < 100.0f && knifeDamage > 0.0f) amount = knifeDamage;
    if (amount >= 100.0f && gunDamage > 0.0f) amount = gunDamage;
    TakeHit(amount);
    // With no main camera there is no shooter's line to point the blood along: it still plays at the
    // hit point, facing as it was.
    nh::ParticleSystem* blood = bloodParticles.Get();
    nh::Camera* camera = nh::Camera::main();
    if (camera) hitDirection_ = hitPt - camera->transform().position();
    if (blood) {
        blood->transform().SetPosition(hitPt);
        if (camera && hitDirection_.sqrMagnitude() > 1e-12f)
            blood->transform().SetRotation(nh::Quaternion::LookRotation(hitDirection_));
        blood->Play();
    }
    if (HealthMeter <= 0.0f) Dead();
}

void Health::SprayDamage(nh::Collider* hitTransform, float amount, nh::Vector3) {
    if (!IsHealthCollider(hitTransform)) return;
    TakeHit(amount);
    if (HealthMeter <= 0.0f) Dead();
}

void Health::TakeHit(float amount) {
    HealthMeter -= amount * DamageMultiplier;
    recentDamage_ += amount;
    if (HealthMeter <= 0.0f) return;
    OnHurtEvent.Invoke();
    if (damageThreshold > 0.0f && recentDamage_ >= damageThreshold && !thresholdReached_) {
        thresholdReached_ = true;
        OnTakenEnoughDamageEvent.Invoke();
    }
}

void Health::Dead() {
    // One death sequence per death, whatever else keeps hitting the body.
    if (!deathRaised_) {
        deathRaised_ = true;
        OnDeathEvent.Invoke();
    }
    if (DisableCollidersOnDeath) SetCollidersEnabled(false);
}

void Health::LoadHealth(float value) {
    loaded_ = true;
    HealthMeter = value;
    if (value > 0.0f)
        deathRaised_ = false;
    else
        Dead();
}

void Health::RestoreHealth() {
    HealthMeter = startingHealth_;
    if (HealthMeter > 0.0f) deathRaised_ = false;
    SetCollidersEnabled(true);
}

void Health::ResetRecentDamage() {
    recentDamage_ = 0.0f;
    thresholdReached_ = false;
}

void Health::SetCollidersEnabled(bool enabled) {
    if (nh::Collider* single = healthCollider.Get()) single->SetEnabled(enabled);
    for (const nh::Ref<nh::Collider>& listed : healthColliders)
        if (nh::Collider* collider = listed.Get()) collider->SetEnabled(enabled);
}

} // namespace Humanoid
