#pragma once

#include <vector>

#include "engine/base/Vector3.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/Ref.h"
#include "engine/reflect/SceneEvent.h"

namespace nh {
class Collider;
class ParticleSystem;
} // namespace nh

namespace Humanoid {

// The health of a character the player can hurt (the killer, the dog, a training target). Weapon
// hits arrive on the hub for every listener; this one takes only hits on its own colliders. What a
// hit means to the character (a flinch, a retreat, a fall) is left to its scene events, which its
// graph or scene objects answer.
//
// Rules callers rely on:
// - Gun-event amounts below 100 are knife hits, 100 or more gun hits; knifeDamage and gunDamage, when
//   positive, replace them (a knife value of 100 or more is then replaced by the gun value in turn).
// - The enough-damage event counts unscaled amounts and is raised once until ResetRecentDamage.
// - The death event is raised once per death: further hits on a dead character change the meter
//   but raise nothing until RestoreHealth, or LoadHealth with a value above 0, brings it back.
class Health : public nh::Component {
public:
    float HealthMeter = 100.0f;
    float DamageMultiplier = 1.0f;
    float knifeDamage = -1.0f;
    float gunDamage = -1.0f;
    // 0 or less: the enough-damage event is never raised.
    float damageThreshold = 0.0f;
    // The accepted collider when healthColliders is empty; accepted besides the list otherwise.
    nh::Ref<nh::Collider> healthCollider;
    std::vector<nh::Ref<nh::Collider>> healthColliders;
    nh::Ref<nh::ParticleSystem> bloodParticles;
    // Kept for scene data: the blood on walls comes from the weapons' decals.
    nh::Ref<nh::GameObject> bloodDecalSpawner;
    nh::SceneEvent OnHurtEvent;
    nh::SceneEvent OnDeathEvent;
    nh::SceneEvent OnTakenEnoughDamageEvent;
    bool DisableCollidersOnDeath = false;

    // Hub handlers, virtual so that a derived health receives the events through its overrides.
    virtual void SprayDamage(nh::Collider* hitTransform, float amount, nh::Vector3 hitPt);
    virtual void Damage(nh::Collider* hitTransform, float amount, nh::Vector3 hitPt);
    virtual void Dead();

    // Restores a saved meter; 0 or less is a death.
    void LoadHealth(float value);
    // Back to the health the character started with, colliders on. Recent damage and the threshold
    // flag are kept.
    void RestoreHealth();
    void ResetRecentDamage();
    float GetCurrentHealth() const { return HealthMeter; }

    bool IsHealthCollider(const nh::Collider* collider) const;
    float recentDamage() const { return recentDamage_; }
    float startingHealth() const { return startingHealth_; }
    nh::Vector3 hitDirection() const { return hitDirection_; }
    bool thresholdReached() const { return thresholdReached_; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    void Subscribe(bool on);
    // Steps shared by both kinds of hit, after the filter: the meter, hurt and enough-damage.
    void TakeHit(float amount);
    void SetCollidersEnabled(bool enabled);

    float recentDamage_ = 0.0f;
    float startingHealth_ = 100.0f;
    bool loaded_ = false; // LoadHealth ran
    nh::Vector3 hitDirection_;
    bool thresholdReached_ = false;
    bool deathRaised_ = false;
};

} // namespace Humanoid
