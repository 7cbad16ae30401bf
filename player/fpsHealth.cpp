/*
 * Turns damage, from hub events or direct calls, into health loss, feedback or death. The hub
 * handlers drop hits on other transforms and pass the rest to Damage or DamageLessShake, which
 * scale the amount, store the result through SetHealthMeter and then either play the hit feedback
 * or go to Die. Die sets isDying, and both damage paths stop early while it is set.
 */
#include "player/fpsHealth.h"

#include "core/effects/BleedBehavior.h"
#include "core/haptics/VibrationManager.h"
#include "core/hub/Message.h"
#include "core/modes/DifficultyManager.h"
#include "engine/base/Log.h"
#include "engine/object/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "player/CameraShakeFixer.h"
#include "player/PlayerSeams.h"
#include "player/PlayerStates.h"
#include "player/pReferences.h"

namespace OrsolinClone {

// A new DamageType needs a case in Die as well as a name here: that switch has no default, so an
// unlisted type would set isDying without raising a death event.
NH_REGISTER_ENUM(DamageType, {"NormalHit", DamageType::NormalHit}, {"FireHit", DamageType::FireHit},
                 {"FinalBattleHit", DamageType::FinalBattleHit});

NH_REGISTER(fpsHealth, "fpsHealth")
    .Field("isDying", &fpsHealth::isDying)
    .Field("healthMeter", &fpsHealth::healthMeter)
    .Field("r", &fpsHealth::r)
    .Field("DamageMultiplier", &fpsHealth::DamageMultiplier)
    .Field("OnDamageEvent", &fpsHealth::OnDamageEvent)
    .Field("OnDeathEvent", &fpsHealth::OnDeathEvent)
    .Field("OnFinalBattleDeath", &fpsHealth::OnFinalBattleDeath)
    .Field("OnFireDeath", &fpsHealth::OnFireDeath)
    .Field("onHealthChangeEvent", &fpsHealth::onHealthChangeEvent)
    .Op("SetHealth", &fpsHealth::SetHealth)
    .Op("ForceDeath", &fpsHealth::ForceDeath)
    .Op("DamageLessShake", &fpsHealth::DamageLessShake)
    .Op("SetMeltdown", &fpsHealth::SetMeltdown)
    .Op("setIsDying", &fpsHealth::setIsDying);

namespace {

bool IsSet(const nh::SceneEvent& event) { return !event.calls().empty() || event.listenerCount() > 0; }

} // namespace

// Easy replaces the scene's factor instead of scaling it. With a scene multiplier of 2, a hit of
// 40 costs 80 health, but 20 on Easy.
float fpsHealth::MultiplierFor(float sceneMultiplier) {
    return DifficultyManager::CurrentDifficulty == DifficultyLevel::Easy ? 0.5f : sceneMultiplier;
}

void fpsHealth::OnEnable() {
    // Damage is overloaded, so the cast picks the four-argument hub form; OnDisable repeats the
    // cast to remove the same member.
    Message::HumanoidEvents::DamageEvent.Add(
        this, static_cast<void (fpsHealth::*)(nh::Transform*, nh::Vector3, nh::Vector3, float)>(&fpsHealth::Damage));
    Message::HumanoidEvents::SmallDamageEvent.Add(this, &fpsHealth::DamageSmall);
    Message::HumanoidEvents::SpecialDamageEvent.Add(this, &fpsHealth::SpecialDamage);
    Message::SetHealthPlayer.Add(this, &fpsHealth::SetHealth);
}

void fpsHealth::OnDisable() {
    Message::HumanoidEvents::DamageEvent.Remove(
        this, static_cast<void (fpsHealth::*)(nh::Transform*, nh::Vector3, nh::Vector3, float)>(&fpsHealth::Damage));
    Message::HumanoidEvents::SmallDamageEvent.Remove(this, &fpsHealth::DamageSmall);
    Message::HumanoidEvents::SpecialDamageEvent.Remove(this, &fpsHealth::SpecialDamage);
    Message::SetHealthPlayer.Remove(this, &fpsHealth::SetHealth);
}

// The starting value has not passed through SetHealthMeter, so listeners are told it here although
// nothing changed.
void fpsHealth::Start() { onHealthChangeEvent.Invoke(healthMeter); }

void fpsHealth::SetHealthMeter(float value) {
    if (value != healthMeter) onHealthChangeEvent.Invoke(value);
    healthMeter = value;
}

void fpsHealth::Damage(nh::Transform* hitTransform, nh::Vector3, nh::Vector3, float amount) {
    if (hitTransform == &transform()) Damage(amount, DamageType::NormalHit);
}

void fpsHealth::DamageSmall(nh::Transform* hitTransform, nh::Vector3, nh::Vector3, float amount) {
    if (hitTransform == &transform()) DamageLessShake(amount);
}

void fpsHealth::SpecialDamage(nh::Transform* hitTransform, nh::Vector3, nh::Vector3, float amount, DamageType type) {
    if (hitTransform == &transform()) Damage(amount, type);
}

void fpsHealth::Damage(float amount, DamageType type) {
    const float multiplier = MultiplierFor(DamageMultiplier);
    if (isDying) return;
    // The developer overlay's invulnerability: no hit lands, not even one big enough to kill at once.
    if (DebugCheats::Of(world()).godMode) return;
    // Only the health loss is scaled. From 100, a hit of 30 with multiplier 1 leaves 70, or 85 on
    // Easy; the rumble and the threshold event get the raw 30 either way.
    SetHealthMeter(healthMeter - multiplier * amount);
    if (healthMeter <= 0.0f) {
        Die(type);
        return;
    }
    BleedBehavior::BloodAmount = 1.0f;
    OnDamageEvent.Invoke();
    if (VibrationManager* rumble = VibrationManager::instance.Get()) rumble->Vibrate(amount / 100.0f, 0.2f);
    if (type == DamageType::NormalHit) ShakeCamera(1.0f, 1.0f);
    // A hit closes the pause menu.
    pReferences* refs = r.Get();
    if (PlayerStates* states = refs ? refs->playerStates.Get() : nullptr)
        if (states->StateCheck() == PlayerStates::States::Menu) states->ChangeState(PlayerStates::States::Normal);
    Message::HumanoidEvents::PlayerDamagedEvent.Raise();
    Message::HumanoidEvents::PlayerDamagedThresholdEvent.Raise(amount, type);
}

void fpsHealth::DamageLessShake(float amount) {
    const float multiplier = MultiplierFor(DamageMultiplier);
    if (isDying) return;
    if (DebugCheats::Of(world()).godMode) return;
    SetHealthMeter(healthMeter - multiplier * amount);
    if (healthMeter <= 0.0f) {
        // This path takes no damage type, so the meltdown flag chooses the death: fire while it is
        // set, normal otherwise.
        Die(isMeltdown ? DamageType::FireHit : DamageType::NormalHit);
        return;
    }
    BleedBehavior::BloodAmount = 1.0f;
    OnDamageEvent.Invoke();
    if (nh::Camera* camera = nh::Camera::main()) {
        // ShakeCamera targets its tween at the camera, so this call ends a shake still running;
        // the next one ends tweens targeted at the transform itself.
        nh::Tweens::KillTarget(*camera);
        nh::Tweens::KillTarget(camera->transform());
    }
    if (VibrationManager* rumble = VibrationManager::instance.Get()) rumble->Vibrate(amount / 100.0f, 0.2f);
    ShakeCamera(0.5f, 0.5f);
}

void fpsHealth::Die(DamageType type) {
    // Set before any event goes out, so a listener that deals damage in response meets the isDying
    // check and cannot start a second death.
    isDying = true;
    Message::VentEnterExitEvent.Raise(false);
    if (nh::Camera* camera = nh::Camera::main()) nh::Tweens::KillTarget(*camera);
    Message::PlayerDied.Raise();
    switch (type) {
    case DamageType::FinalBattleHit:
        // Without scene calls or listeners of its own, the final battle falls back to the fire
        // death and then to the normal one. The other two types invoke their event without this
        // check.
        if (IsSet(OnFinalBattleDeath))
            OnFinalBattleDeath.Invoke();
        else if (IsSet(OnFireDeath))
            OnFireDeath.Invoke();
        else if (IsSet(OnDeathEvent))
            OnDeathEvent.Invoke();
        else
            nh::Log::Error("@@@@ Could not call a Death event");
        break;
    case DamageType::FireHit: OnFireDeath.Invoke(); break;
    case DamageType::NormalHit: OnDeathEvent.Invoke(); break;
    }
    if (PlayerFollowers* followers = GetComponent<PlayerFollowers>()) followers->EveryonePanic();
}

void fpsHealth::ShakeCamera(float duration, float strength) {
    nh::Camera* camera = nh::Camera::main();
    if (!camera) return;
    // Held as a Ref because the camera may be gone before the tween completes; the reset is
    // skipped when Get gives null.
    nh::Ref<nh::Transform> shaken(&camera->transform());
    // Aimed at the camera itself, so killing the camera's tweens stops the shake.
    nh::TweenShakePosition(camera->transform(), duration, strength, 10, 45.0f, false, true)
        .SetTarget(camera)
        .OnComplete([shaken] {
            if (nh::Transform* t = shaken.Get()) t->SetLocalPosition(nh::Vector3::zero());
        });
    if (CameraShakeFixer* fixer = CameraShakeFixer::instance.Get()) fixer->StartCameraFix();
}

// A new value is announced twice, before and after it is stored, and an unchanged one once, so
// even a repeated value reaches listeners. Zero or less does not kill here, since only the damage
// paths call Die.
void fpsHealth::SetHealth(float newHealth) {
    SetHealthMeter(newHealth);
    onHealthChangeEvent.Invoke(healthMeter);
}

void fpsHealth::ForceDeath() {
    if (isDying || healthMeter <= 0.0f) return;
    // Health goes to 0 first because a hit of 0 takes nothing off: Damage then finds 0 -
    // multiplier * 0 <= 0 and goes to Die, unless godMode returns first.
    SetHealthMeter(0.0f);
    Damage(0.0f, DamageType::NormalHit);
}

} // namespace OrsolinClone
