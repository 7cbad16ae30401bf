/*
 * Runs the stamina meter as a per-frame loop on the scheduler. Start looks up the sibling
 * components and launches the loop through Toggle; each MeterStep works out the next value from
 * input and movement, and SetMeter passes it to the body and the stamina bar.
 */
#include "player/pStamina.h"

#include "core/hub/Message.h"
#include "core/input/MobileController.h"
#include "core/modes/DifficultyManager.h"
#include "core/tables/InputNames.h"
#include "core/toolkit/TickUtil.h"
#include "engine/base/Mathf.h"
#include "engine/input/InputSystem.h"
#include "engine/object/World.h"
#include "engine/physics/CharacterController.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Scheduler.h"
#include "engine/time/Time.h"
#include "player/FirstPersonController.h"

namespace OrsolinClone {

NH_REGISTER(pStamina, "pStamina")
    .Field("drainSpeed", &pStamina::drainSpeed)
    .Field("refillSpeed", &pStamina::refillSpeed)
    .Field("energyDrainSpeed", &pStamina::energyDrainSpeed)
    .Field("staminaEnabled", &pStamina::staminaEnabled)
    .Op("Toggle", &pStamina::Toggle)
    .Op("MeterSet", &pStamina::MeterSet);

void pStamina::Start() {
    firstPersonController = GetComponent<FirstPersonController>();
    characterController = GetComponent<nh::CharacterController>();
    Toggle(true);
}

// The world may already be gone when this component is destroyed; the kill is then skipped.
void pStamina::OnDestroy() {
    if (updateCorotine && nh::World::CurrentOrNull()) nh::Scheduler::Kill(updateCorotine);
}

void pStamina::SetMeter(float value) {
    if (value == meter) return;
    if (FirstPersonController* body = firstPersonController.Get()) body->cantRun = value <= 0.01f;
    Message::Ui::StaminiaMeterUpdateEvent.Raise(value);
    meter = value;
}

void pStamina::Toggle(bool flag) {
    SetMeter(1);
    // The old loop is killed before a new one starts, so repeated Toggle(true) calls leave one
    // loop and the meter moves at single speed.
    if (updateCorotine) nh::Scheduler::Kill(updateCorotine);
    updateCorotine = {};
    staminaEnabled = flag;
    if (flag) updateCorotine = nh::Scheduler::Run(TickUtil::Update([this] { MeterStep(); }, *this), "Stamina");
}

void pStamina::MeterStep() {
    if (!staminaEnabled) return;
    meterTemp = meter;
    if (DifficultyManager::CurrentDifficulty == DifficultyLevel::Easy) drainSpeed = 0.05f;
    FirstPersonController* body = firstPersonController.Get();
    nh::CharacterController* capsule = characterController.Get();
    const bool runHeld = MobileController::isTouchControls
                             ? MobileController::IsRunning
                             : nh::InputSystem::Of(world()).player().GetButton(InputNames::Run);
    // The squared speed is compared, so 0.2 stands for a speed of about 0.45; holding run while
    // standing still refills the meter.
    const bool moving = capsule && capsule->velocity().sqrMagnitude() > 0.2f;
    // With no energy drain, a full meter lasts 1 / 0.2 = 5 s at the default speed and 1 / 0.05 =
    // 20 s on Easy.
    if (body && body->canRun && runHeld && moving && !body->isCrouching)
        meterTemp -= (drainSpeed + energyDrainSpeed) * nh::Time::deltaTime();
    else
        meterTemp += refillSpeed * nh::Time::deltaTime();
    // Clamping makes a full meter settle on exactly 1, which SetMeter then ignores, so a rested
    // player causes no bar updates.
    SetMeter(nh::Mathf::Clamp01(meterTemp));
}

} // namespace OrsolinClone
