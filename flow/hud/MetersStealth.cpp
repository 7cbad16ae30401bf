/*
 * Drives two gauge needles and the scene's ambient light from hub events and the player's
 * illumination. Noise events swing the sound needle straight to an angle, while the Tick that
 * Start hands to the scheduler keeps drawing it back to soundZero, so the needle's own rotation is
 * the only state the two share. Tick also passes the player's light level to lightUpdate, which
 * turns the light needle and blends the ambient light. Pickup and drop switch the light gauge's
 * object on and off, and StealthMetersToggle changes the opacity of the whole group.
 */
#include "flow/hud/MetersStealth.h"

#include <algorithm>

#include "characters/SightDetectable.h"
#include "core/hub/Message.h"
#include "core/modes/DifficultyManager.h"
#include "core/toolkit/TickUtil.h"
#include "engine/base/Random.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/RenderSystem.h"
#include "engine/time/Scheduler.h"
#include "engine/time/Time.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace Global::Ui {

float MetersStealth::SoundNeedleAngle(float radius) {
    if (radius <= 2) return -45;
    if (radius <= 4) return -30;
    if (radius <= 8) return 0;
    return 60;
}

float MetersStealth::LightNeedleAngle(float illumination) {
    return std::clamp(illumination, 0.0f, 1.0f) * LightNeedleSpan + LightNeedleMin;
}

// The half turn about y matches soundZero and the light needle's tween target; changing it here
// alone would make the sound needle flip over on its way back to rest.
void MetersStealth::SetNeedle(nh::Transform& needle, float angle) {
    needle.SetLocalRotation(nh::Quaternion::Euler(0, 180, angle));
}

void MetersStealth::OnEnable() {
    Message::Detectable::NoiseAlertEvent.Add(this, &MetersStealth::NoiseUpdate);
    Message::Detectable::NoiseLengthEvent.Add(this, &MetersStealth::NoiseLength);
    Message::PickupLightmeterEvent.Add(this, &MetersStealth::LightmeterPickup);
}

// Mirrors OnEnable entry by entry: a handler added there needs its removal here, or a disabled
// component would go on receiving that event.
void MetersStealth::OnDisable() {
    Message::Detectable::NoiseAlertEvent.Remove(this, &MetersStealth::NoiseUpdate);
    Message::Detectable::NoiseLengthEvent.Remove(this, &MetersStealth::NoiseLength);
    Message::PickupLightmeterEvent.Remove(this, &MetersStealth::LightmeterPickup);
}

void MetersStealth::Start() {
    nh::Scheduler::Run(TickUtil::Update([this] { Tick(); }, *this), "MetersStealth");
    if (nh::GameObject* ui = lightMeterUI.Get()) ui->SetActive(false);
    if (nh::GameObject* ui = soundMeterUI.Get()) ui->SetActive(false);
    // A group assigned beforehand wins; the component's own object is searched only when the
    // reference is empty.
    if (!canvasGroup) canvasGroup = GetComponent<nh::CanvasGroup>();
}

// Only the opacity changes. Tick keeps running while the meters are hidden, so the ambient light
// still follows the player's illumination.
void MetersStealth::ToggleStealthMeters(bool show) {
    if (nh::CanvasGroup* group = canvasGroup.Get()) group->alpha = show ? 1.0f : 0.0f;
}

void MetersStealth::LightmeterPickup() {
    // The call comes later, when this component may be gone, so the lambda holds a Ref and looks
    // it up again instead of capturing a raw this.
    nh::Ref<MetersStealth> self(this);
    nh::Scheduler::CallDelayed(1, [self] {
        MetersStealth* meters = self.Get();
        if (!meters) return;
        if (nh::GameObject* ui = meters->lightMeterUI.Get()) ui->SetActive(true);
        meters->hasLightMeter = true;
    });
}

void MetersStealth::DropLightMeter() {
    if (nh::GameObject* ui = lightMeterUI.Get()) ui->SetActive(false);
    hasLightMeter = false;
}

// Sets the angle without easing, even when a louder noise has just put the needle higher; the way
// back down is left to Tick.
void MetersStealth::NoiseUpdate(nh::Transform*, nh::Vector3, float radius) {
    if (nh::Transform* needle = soundNeedle.Get()) SetNeedle(*needle, SoundNeedleAngle(radius));
}

void MetersStealth::NoiseLength(float, float length) {
    // Lasting noises that overlap each tremble the needle until their own end.
    nh::Ref<MetersStealth> self(this);
    nh::Scheduler::CallContinuously(length, [self] {
        MetersStealth* meters = self.Get();
        // Each call picks a fresh angle between 45 and 60, which makes the needle shake near its
        // top. The Ref covers a component destroyed before the length has run out.
        if (nh::Transform* needle = meters ? meters->soundNeedle.Get() : nullptr)
            SetNeedle(*needle, NoiseLengthTop + float(nh::Random::Range(-15, 0)));
    });
}

void MetersStealth::GrabMeter() {
    if (nh::GameObject* canvas = needleCanvas.Get()) canvas->SetLayer(nh::LayerMask::NameToLayer("UI"));
}

void MetersStealth::DropMeter() {
    if (nh::GameObject* canvas = needleCanvas.Get()) canvas->SetLayer(nh::LayerMask::NameToLayer("Default"));
}

void MetersStealth::Tick() {
    if (nh::Transform* needle = soundNeedle.Get()) {
        // The needle covers a share of the remaining way, so it slows as it nears rest: at speed 3
        // and a 0.02 second frame the share is 0.06. The upper clamp makes a very long frame end
        // at soundZero instead of beyond it.
        const float t = std::clamp(soundNeedleReturnSpeed * nh::Time::deltaTime(), 0.0f, 1.0f);
        needle->SetLocalRotation(nh::Quaternion::Slerp(needle->localRotation(), soundZero, t));
    }
    const Detectable::SightDetectable* player = sightDetectablePlayer.Get();
    // Without a player the level counts as 0, which sends the light needle to -74 and selects the
    // dark ambient colour.
    lightUpdate(player ? player->Illumination : 0.0f);
}

void MetersStealth::lightUpdate(float illumination) {
    // Leaves before the ambient blend as well, so with soundMeterOnly set this component does not
    // touch the scene's light.
    if (soundMeterOnly) return;
    if (nh::Transform* needle = lightNeedle.Get()) {
        // Started afresh every frame towards the newest light level; the one before is dropped first,
        // or every frame would leave another tween writing the same needle.
        lightTween_.Kill();
        // Being speed based, the third argument is degrees a second and not a duration: 0.25 * 360
        // = 90, so a swing of 45 degrees takes half a second.
        lightTween_ = nh::TweenLocalRotate(*needle, nh::Vector3{0, 180, LightNeedleAngle(illumination)},
                                           lightNeedleSpeed * 360.0f)
                          .SetSpeedBased();
    }
    // Read afresh on each update, so a change of difficulty during play shifts the target colour
    // without a restart.
    const bool hard = DifficultyManager::CurrentDifficulty == DifficultyLevel::Hard;
    const nh::Color target =
        illumination < DarkIllumination ? (hard ? HARD_ambientLightHidden : ambientLightHidden) : nh::Color{0, 0, 0, 1};
    // The same kind of eased step as the sound needle's: at speed 5 and a 0.02 second frame, a
    // tenth of the remaining difference is closed. Crossing the 0.2 threshold therefore fades the
    // light instead of snapping it.
    const float t = std::clamp(speed * nh::Time::deltaTime(), 0.0f, 1.0f);
    // A reference into the current world's render settings, so the assignment below changes the
    // scene directly. It is rewritten on each update, and a value set elsewhere is soon pulled
    // back to the target.
    nh::Color& ambient = nh::RenderSystem::Of(nh::World::Current()).ambientLight;
    ambient = nh::Color{ambient.r + (target.r - ambient.r) * t, ambient.g + (target.g - ambient.g) * t,
                        ambient.b + (target.b - ambient.b) * t, ambient.a + (target.a - ambient.a) * t};
}

// The label and the meters are optional; isActive records the choice even when either is absent.
void StealthMetersToggle::EnableMeters() {
    if (nh::Text* text = display.Get()) text->text = "ON";
    if (MetersStealth* m = meters.Get()) m->ToggleStealthMeters(true);
    isActive = true;
}

void StealthMetersToggle::DisableMeters() {
    if (nh::Text* text = display.Get()) text->text = "OFF";
    if (MetersStealth* m = meters.Get()) m->ToggleStealthMeters(false);
    isActive = false;
}

NH_REGISTER(MetersStealth, "MetersStealth")
    .Field("ambientLightHidden", &MetersStealth::ambientLightHidden)
    .Field("HARD_ambientLightHidden", &MetersStealth::HARD_ambientLightHidden)
    .Field("speed", &MetersStealth::speed)
    .Field("sightDetectablePlayer", &MetersStealth::sightDetectablePlayer)
    .Field("canvasGroup", &MetersStealth::canvasGroup)
    .Field("soundNeedleReturnSpeed", &MetersStealth::soundNeedleReturnSpeed)
    .Field("lightNeedleSpeed", &MetersStealth::lightNeedleSpeed)
    .Field("lightNeedle", &MetersStealth::lightNeedle)
    .Field("soundNeedle", &MetersStealth::soundNeedle)
    .Field("lightMeterUI", &MetersStealth::lightMeterUI)
    .Field("soundMeterUI", &MetersStealth::soundMeterUI)
    .Field("needleCanvas", &MetersStealth::needleCanvas)
    .Field("soundZero", &MetersStealth::soundZero)
    .Field("hasLightMeter", &MetersStealth::hasLightMeter)
    .Field("soundMeterOnly", &MetersStealth::soundMeterOnly)
    .Field("noiseFactor", &MetersStealth::noiseFactor)
    .Op("ToggleStealthMeters", &MetersStealth::ToggleStealthMeters)
    .Op("LightmeterPickup", &MetersStealth::LightmeterPickup)
    .Op("DropLightMeter", &MetersStealth::DropLightMeter)
    .Op("GrabMeter", &MetersStealth::GrabMeter)
    .Op("DropMeter", &MetersStealth::DropMeter);

NH_REGISTER(StealthMetersToggle, "StealthMetersToggle")
    .Field("meters", &StealthMetersToggle::meters)
    .Field("display", &StealthMetersToggle::display)
    .Field("isActive", &StealthMetersToggle::isActive)
    .Op("ToggleStealthMeters", &StealthMetersToggle::ToggleStealthMeters)
    .Op("EnableMeters", &StealthMetersToggle::EnableMeters)
    .Op("DisableMeters", &StealthMetersToggle::DisableMeters);

} // namespace Global::Ui
