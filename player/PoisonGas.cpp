/*
 * Runs a small state machine that drains an oxygen meter while the player chokes and refills it
 * afterwards. Hub messages change the vent, gas and water flags, and the handlers then move the
 * machine, whose entry and exit steps pick the drain rate and fade the camera fog. The per-frame
 * updates move the meter together with BleedBehavior::minBloodAmount, a static value that lives
 * outside this class. The flags have to be set in the right order around a state change, because
 * the entry and exit steps read them to tell water from gas.
 */
#include "player/PoisonGas.h"

#include <algorithm>

#include "core/effects/BleedBehavior.h"
#include "core/hub/Message.h"
#include "core/modes/DifficultyManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioTweens.h"
#include "engine/base/Log.h"
#include "engine/base/StaticResets.h"
#include "engine/object/GameObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/time/Time.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Slider.h"
#include "player/fpsHealth.h"
#include "player/pReferences.h"

NH_STATIC_RESTORE(PoisonGas, Session, OrsolinClone::PoisonGas::Instance);

namespace OrsolinClone {

// Fields missing from this list, such as gasAudio, currentDrainRate and fogRangeNormal, are worked
// out while running.
NH_REGISTER(PoisonGas, "PoisonGas")
    .Field("drainRate", &PoisonGas::drainRate)
    .Field("fillRate", &PoisonGas::fillRate)
    .Field("insideVent", &PoisonGas::insideVent)
    .Field("gasOn", &PoisonGas::gasOn)
    .Field("canvas", &PoisonGas::canvas)
    .Field("oxygenSlider", &PoisonGas::oxygenSlider)
    .Field("fillBackground", &PoisonGas::fillBackground)
    .Field("fullOxygenColor", &PoisonGas::fullOxygenColor)
    .Field("noOxygenColor", &PoisonGas::noOxygenColor)
    .Field("gasColor", &PoisonGas::gasColor)
    .Field("poisonGasFogRange", &PoisonGas::poisonGasFogRange)
    .Field("fogChangeDuration", &PoisonGas::fogChangeDuration)
    .Field("audioMaxVolume", &PoisonGas::audioMaxVolume)
    .Field("gasParticles", &PoisonGas::gasParticles)
    .Field("gasOnEvent", &PoisonGas::gasOnEvent)
    .Field("gasOffEvent", &PoisonGas::gasOffEvent)
    .Field("waterColor", &PoisonGas::waterColor)
    .Field("waterFogRange", &PoisonGas::waterFogRange)
    .Field("waterDrainRate", &PoisonGas::waterDrainRate)
    .Field("waterFogChangeDuration", &PoisonGas::waterFogChangeDuration)
    .Field("health", &PoisonGas::health)
    .Op("GasSet", &PoisonGas::GasSet)
    .Op("GasToggle", &PoisonGas::GasToggle)
    .Op("InsideVentToggle", &PoisonGas::InsideVentToggle)
    .Op("SetIsUnderwater", &PoisonGas::SetIsUnderwater)
    .Op("ForceNotUnderwater", &PoisonGas::ForceNotUnderwater);

void PoisonGas::Awake() {
    if (!Instance) Instance = this;
    fsm = nh::StateMachine<States, PoisonGas>(
        *this, {
                   {States::Normal, &PoisonGas::Normal_Enter, &PoisonGas::Normal_Update, nullptr},
                   {States::CantBreathe, &PoisonGas::CantBreathe_Enter, &PoisonGas::CantBreathe_Update,
                    &PoisonGas::CantBreathe_Exit},
                   {States::Dead, &PoisonGas::Dead_Enter, nullptr, nullptr},
               });
}

// Only the component that holds Instance clears it, so destroying a duplicate leaves the first one
// registered.
void PoisonGas::OnDestroy() {
    if (Instance.Get() == this) Instance = nullptr;
}

void PoisonGas::Start() {
    if (!health) health = GetComponent<fpsHealth>();
    // The fog distances must be read before any choke changes them, since CantBreathe_Exit fades
    // back to this pair.
    if (nh::Camera* camera = FogCamera()) fogRangeNormal = {camera->fogStart, camera->fogEnd};
    fsm.ChangeState(States::Normal);
    SetOxygen(1.0f);
    gasAudio.clear();
    for (const nh::Ref<nh::ParticleSystem>& particles : gasParticles) {
        nh::ParticleSystem* system = particles.Get();
        if (!system) continue;
        nh::AudioSource* hiss = system->gameObject().GetComponentInChildren<nh::AudioSource>(true);
        if (!hiss) continue;
        // Each hiss starts silent, and GasSet later fades the sources collected here. Particle
        // systems without an audio source are skipped.
        hiss->volume = 0.0f;
        gasAudio.emplace_back(hiss);
    }
}

void PoisonGas::OnEnable() {
    Message::VentEnterExitEvent.Add(this, &PoisonGas::InsideVentToggle);
    Message::PoisonGasSetEvent.Add(this, &PoisonGas::GasSet);
    Message::PoisonGasToggleEvent.Add(this, &PoisonGas::GasToggle);
    Message::isUnderwaterEvent.Add(this, &PoisonGas::SetIsUnderwater);
    ApplyDifficultyRates();
}

void PoisonGas::OnDisable() {
    Message::VentEnterExitEvent.Remove(this, &PoisonGas::InsideVentToggle);
    Message::PoisonGasSetEvent.Remove(this, &PoisonGas::GasSet);
    Message::PoisonGasToggleEvent.Remove(this, &PoisonGas::GasToggle);
    Message::isUnderwaterEvent.Remove(this, &PoisonGas::SetIsUnderwater);
}

void PoisonGas::Update() { fsm.Update(); }

// Easy overwrites both rates, while other difficulties leave them as they are. CantBreathe_Enter
// calls this again before it picks a rate, so a switch to Easy made after OnEnable counts from the
// next choke.
void PoisonGas::ApplyDifficultyRates() {
    if (DifficultyManager::CurrentDifficulty != DifficultyLevel::Easy) return;
    drainRate = EasyDrainRate;
    waterDrainRate = EasyWaterDrainRate;
}

nh::Camera* PoisonGas::FogCamera() const {
    if (const pReferences* refs = GetComponent<pReferences>())
        if (nh::Camera* camera = refs->camera.Get()) return camera;
    return nh::Camera::main();
}

// A present slider is the meter itself, so a value written to it elsewhere counts as oxygen. The
// private copy is read only without one.
float PoisonGas::Oxygen() const {
    if (const nh::Slider* slider = oxygenSlider.Get()) return slider->value;
    return oxygen_;
}

void PoisonGas::SetOxygen(float value) {
    oxygen_ = std::clamp(value, 0.0f, 1.0f);
    if (nh::Slider* slider = oxygenSlider.Get()) slider->SetValue(oxygen_);
}

// Blends linearly from noOxygenColor at 0 to fullOxygenColor at 1. With the default colours, half
// a meter gives red 0.55, green 0.4 and blue 0.55.
void PoisonGas::ColourFill(float oxygen) {
    nh::Image* fill = fillBackground.Get();
    if (!fill) return;
    const float t = std::clamp(oxygen, 0.0f, 1.0f);
    fill->SetColor(noOxygenColor + (fullOxygenColor - noOxygenColor) * t);
}

void PoisonGas::ShowCanvas(bool shown) {
    if (nh::GameObject* display = canvas.Get()) display->SetActive(shown);
}

bool PoisonGas::CanvasShown() const {
    const nh::GameObject* display = canvas.Get();
    return display && display->activeSelf();
}

// Switches only when the state disagrees with the flags. Gas turned on while the player already
// chokes under water therefore restarts neither the fog fade nor the death countdown, and the
// water drain rate stays in force.
void PoisonGas::checkVentStatus() {
    const bool choking = (insideVent && gasOn) || isUnderwater;
    switch (fsm.state()) {
    case States::CantBreathe:
        if (!choking) fsm.ChangeState(States::Normal);
        break;
    case States::Normal:
        if (choking) fsm.ChangeState(States::CantBreathe);
        break;
    case States::Dead: break;
    }
}

void PoisonGas::InsideVentToggle(bool inside) {
    insideVent = inside;
    checkVentStatus();
}

// The events, particles and fades run on every call, even when the gas already has the requested
// setting.
void PoisonGas::GasSet(bool toggle) {
    nh::Log::Info("toggle");
    gasOn = toggle;
    checkVentStatus();
    for (const nh::Ref<nh::ParticleSystem>& particles : gasParticles)
        if (nh::ParticleSystem* system = particles.Get()) {
            if (toggle)
                system->Play();
            else
                system->Stop();
        }
    for (const nh::Ref<nh::AudioSource>& source : gasAudio)
        if (nh::AudioSource* hiss = source.Get()) {
            // A fade still running from the previous toggle would pull the volume against the new
            // one.
            nh::Tweens::KillTarget(*hiss);
            nh::TweenVolume(*hiss, toggle ? audioMaxVolume : 0.0f, HissFadeSeconds);
        }
    if (toggle)
        gasOnEvent.Invoke();
    else
        gasOffEvent.Invoke();
}

void PoisonGas::GasToggle() { GasSet(!gasOn); }

void PoisonGas::SetIsUnderwater(bool value) {
    if (value) {
        // The flag comes before the switch because CantBreathe_Enter reads it to choose the
        // water's rate and fog.
        isUnderwater = true;
        fsm.ChangeState(States::CantBreathe);
        return;
    }
    // Normal first, so the leaving state still sees the water and restores the fog with its timing.
    fsm.ChangeState(States::Normal);
    isUnderwater = false;
    // Surfacing inside a gassed vent does not end the choking: the vent is checked again at once.
    checkVentStatus();
}

// Goes through the hub so that every subscriber hears it. This component reacts through its own
// subscription, which exists only between OnEnable and OnDisable.
void PoisonGas::ForceNotUnderwater() { Message::isUnderwaterEvent.Raise(false); }

// Leaves the current fog alone; the new distances are used the next time CantBreathe_Exit runs.
void PoisonGas::UpdateFogRange(float start, float end) { fogRangeNormal = {start, end}; }

// Stops the three previous fades first, so that leaving and re-entering a choke quickly never has
// two tweens writing the same fog value. The lambdas hold a Ref and check it, so a camera
// destroyed during the fade is skipped.
void PoisonGas::changeFog(nh::Color color, nh::Vector2 range, float duration) {
    for (nh::Tween& tween : activeTweens) tween.Kill();
    nh::Camera* camera = FogCamera();
    if (!camera) return;
    nh::Ref<nh::Camera> fog(camera);
    activeTweens[0] = nh::Tween::To([fog] { return fog ? fog->fogStart : 0.0f; },
                                    [fog](float v) {
                                        if (nh::Camera* c = fog.Get()) c->fogStart = v;
                                    },
                                    range.x, duration)
                          .SetTarget(camera);
    activeTweens[1] = nh::Tween::To([fog] { return fog ? fog->fogEnd : 0.0f; },
                                    [fog](float v) {
                                        if (nh::Camera* c = fog.Get()) c->fogEnd = v;
                                    },
                                    range.y, duration)
                          .SetTarget(camera);
    activeTweens[2] = nh::Tween::To([fog] { return fog ? fog->fogColor : nh::Color{}; },
                                    [fog](nh::Color v) {
                                        if (nh::Camera* c = fog.Get()) c->fogColor = v;
                                    },
                                    color, duration)
                          .SetTarget(camera);
}

void PoisonGas::CantBreathe_Enter() {
    ApplyDifficultyRates();
    // Only the countdown restarts. The meter keeps its level, so a choke soon after another begins
    // with whatever oxygen has been regained.
    finalDeathCountdown = 0.0f;
    ShowCanvas(true);
    // Water wins over gas when both apply. The rate is copied once here, so changing drainRate
    // during a choke has no effect until the next entry.
    if (isUnderwater) {
        currentDrainRate = waterDrainRate;
        changeFog(waterColor, waterFogRange, waterFogChangeDuration);
    } else {
        currentDrainRate = drainRate;
        changeFog(gasColor, poisonGasFogRange, fogChangeDuration);
    }
}

void PoisonGas::CantBreathe_Update() {
    ShowCanvas(true);
    const float dt = nh::Time::deltaTime();
    SetOxygen(Oxygen() - currentDrainRate * dt);
    // The floor keeps rising after the meter stops at 0. At the default gas rate of 0.1 the meter
    // empties in 10 s with the floor up by 1.0, and by death about 2 s later it is up by about
    // 1.2.
    BleedBehavior::minBloodAmount += currentDrainRate * dt;
    ColourFill(Oxygen());
    if (Oxygen() <= 0.0f) {
        finalDeathCountdown += dt;
        if (finalDeathCountdown > DeathDelay) fsm.ChangeState(States::Dead);
    }
}

// Also runs on the way to Dead, so the fog is restored after a death too.
void PoisonGas::CantBreathe_Exit() {
    changeFog(nh::Color{0, 0, 0, 1}, fogRangeNormal, isUnderwater ? waterFogChangeDuration : fogChangeDuration);
}

void PoisonGas::Normal_Update() {
    const float dt = nh::Time::deltaTime();
    if (Oxygen() < 1.0f) {
        SetOxygen(Oxygen() + fillRate * dt);
        // The floor never goes below 0: a refill longer than the choke would leave it negative and hide
        // the next wound's blood.
        BleedBehavior::minBloodAmount = std::max(0.0f, BleedBehavior::minBloodAmount - fillRate * dt);
        ColourFill(Oxygen());
    }
    // SetOxygen clamps to 1, so the frame that fills the meter also passes this test. Clearing the
    // floor removes what the refill left: after a rise of 1.2, a full refill takes off only about
    // 1.0.
    if (CanvasShown() && Oxygen() >= 1.0f) {
        ShowCanvas(false);
        BleedBehavior::minBloodAmount = 0.0f;
    }
}

void PoisonGas::Dead_Enter() {
    if (fpsHealth* player = health.Get()) player->Damage(999.0f, DamageType::NormalHit);
    // Filling the meter before returning to Normal lets the next Normal_Update hide the canvas and
    // clear the blood floor at once, with no gradual refill. Dead is thus only a passing state.
    SetOxygen(1.0f);
    fsm.ChangeState(States::Normal);
}

} // namespace OrsolinClone
