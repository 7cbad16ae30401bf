#pragma once

#include "core/debug/DebugCheats.h"
#include "engine/base/Vector3.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/reflect/SceneEvent.h"
#include "player/decl/DamageType.h"

namespace nh {
class Transform;
}

namespace OrsolinClone {

class pReferences;

// Tells a display the health whenever it changes.
using HealthChangeEvent = nh::SceneEvent1<float>;

// The player's health, 0 to 100 (never clamped: a hit may leave it below 0). Typed hits arrive on the hub
// and are taken when they name this object's transform; the player's own parts call the damage paths
// directly (fall damage, suffocation). A survived hit floods the screen with blood, rumbles, usually
// shakes the camera and tells the survival stats; a fatal one raises the death events and latches
// isDying, after which every damage call is ignored.
class fpsHealth : public nh::Component, public DebugPlayerHealth {
public:
    bool isDying = false;
    float healthMeter = 100.0f;
    nh::Ref<pReferences> r;
    // The factor on every damage amount off Easy; Easy halves every hit. The difficulty is read at
    // each hit, so a change of difficulty during the scene applies to the next hit.
    float DamageMultiplier = 1.0f;
    nh::SceneEvent OnDamageEvent;
    nh::SceneEvent OnDeathEvent;
    nh::SceneEvent OnFinalBattleDeath;
    nh::SceneEvent OnFireDeath;
    HealthChangeEvent onHealthChangeEvent;

    float HealthMeter() const { return healthMeter; }
    // Tells onHealthChangeEvent first (only when the value changes), then stores it, so listeners that
    // read HealthMeter during the event still see the old value.
    void SetHealthMeter(float value);

    // The hub's hit forms: each acts only when the hit transform is this object's.
    virtual void Damage(nh::Transform* hitTransform, nh::Vector3 hitPt, nh::Vector3 hitNormal, float amount);
    virtual void DamageSmall(nh::Transform* hitTransform, nh::Vector3 hitPt, nh::Vector3 hitNormal, float amount);
    virtual void SpecialDamage(nh::Transform* hitTransform, nh::Vector3 hitPt, nh::Vector3 hitNormal, float amount,
                               DamageType type);
    // The main damage path.
    virtual void Damage(float amount, DamageType type);
    // The lighter path of small hits and falls: no player-damaged events, the pause menu stays open.
    virtual void DamageLessShake(float amount);
    // Does not revive and does not clamp.
    void SetHealth(float newHealth) override;
    virtual void ForceDeath();
    void SetMeltdown(bool meltdown) { isMeltdown = meltdown; }
    void setIsDying(bool dying) { isDying = dying; }

    // The factor a hit takes now: 0.5 on Easy, else the scene's multiplier.
    static float MultiplierFor(float sceneMultiplier);

protected:
    bool isMeltdown = false;

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    void Die(DamageType type);
    void ShakeCamera(float duration, float strength);
};

} // namespace OrsolinClone
