#pragma once

#include "core/hub/Event.h"
#include "engine/base/Vector3.h"
#include "engine/object/Component.h"
#include "engine/reflect/SceneEvent.h"
#include "player/decl/DamageType.h"

namespace nh {
class Collider;
class Transform;
} // namespace nh

// A captive's health. It hears the shared damage events, takes those aimed at its own body, and fires
// its scene events on damage and death (the scene wires them to the captive's reactions).
//
// Rules callers rely on:
// - Every amount is multiplied by DamageMultiplier. A gun hit always costs 30 (times the multiplier),
//   whatever the weapon's amount, and unlocks "TheNewSlasher".
// - A melee hit (SpecialDamage) lowers the health without OnDamageEvent; the other hits fire it.
// - OnDeathEvent fires once, the first time the health reaches 0 or less; later hits still lower it.
// - The player's first-aid event (Message::SetHealthPlayer) is the player's alone: captives do not hear
//   it, so healing the player never heals (or revives) a captive. SetHealth stays a direct operation.
class HealthVictim : public nh::Component {
public:
    using HealthChangeEvent = nh::SceneEvent1<float>;

    float healthMeter = 100;
    float DamageMultiplier = 1;
    nh::SceneEvent OnDamageEvent;
    nh::SceneEvent OnDeathEvent;
    HealthChangeEvent onHealthChangeEvent;
    bool isDying = false;

    float HealthMeter() const { return healthMeter; }
    // Logs the new value and fires onHealthChangeEvent when it differs from the old one.
    void SetHealthMeter(float value);

    virtual void SpecialDamage(nh::Transform* hit, nh::Vector3 point, nh::Vector3 normal, float amount,
                               DamageType type);
    virtual void Damage(nh::Transform* hit, nh::Vector3 point, nh::Vector3 normal, float amount);
    virtual void GunDamage(nh::Collider* hit, float amount, nh::Vector3 point);
    virtual void SetHealth(float value);
    virtual void Damage(float amount);
    virtual void DamageLessShake(float amount);
    void setIsDying(bool dying) { isDying = dying; }
    // Fires OnDeathEvent when the health is 0 or less and it has not fired yet.
    void DeathCheck();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Subscription special_, hit_, gun_;
};
