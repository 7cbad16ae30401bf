/*
 * Implements how a survival stat changes and what that does to the player. After Setup, the
 * manager calls StatUpdate each frame, where a stat works out its rate from its siblings and the
 * player's state and passes it to StatDecrease or StatIncrease. These write through
 * SetCurrentAmount, whose StatChanged hook drives blur, time scale, crawling and running. A fall
 * to 0 reaches StatDepleted: blood and hydration send a death event, while energy takes running
 * away.
 */
#include "player/SurvivalStatController.h"

#include <algorithm>
#include <cmath>

#include "core/effects/BleedBehavior.h"
#include "core/hub/Message.h"
#include "core/tables/GlobalData.h"
#include "engine/graph/GraphOwner.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Time.h"
#include "player/BlurredVision.h"
#include "player/FirstPersonController.h"
#include "player/SurvivalManager.h"
#include "player/fpsHealth.h"
#include "player/pStamina.h"

namespace OrsolinClone {

NH_REGISTER_ENUM(SurvivalStatTypes, {"Hydration", SurvivalStatTypes::Hydration}, {"Blood", SurvivalStatTypes::Blood},
                 {"Energy", SurvivalStatTypes::Energy});

NH_REGISTER(SurvivalStatData, "SurvivalStatData")
    .Field("type", &SurvivalStatData::type)
    .Field("maxAmount", &SurvivalStatData::maxAmount)
    .Field("defaultAutoDrainRate", &SurvivalStatData::defaultAutoDrainRate);

NH_REGISTER(BloodStatData, "BloodStatData")
    .Field("data", &SurvivalStatController::data)
    .Field("health", &BloodStatData::health)
    .Field("death", &BloodStatData::death);

NH_REGISTER(EnergyStatData, "EnergyStatData")
    .Field("data", &SurvivalStatController::data)
    .Field("stamina", &EnergyStatData::stamina)
    .Field("fps", &EnergyStatData::fps);

NH_REGISTER(HydrationStatData, "HydrationStatData")
    .Field("data", &SurvivalStatController::data)
    .Field("blur", &HydrationStatData::blur)
    .Field("death", &HydrationStatData::death);

std::string_view SurvivalStatTypeName(SurvivalStatTypes type) {
    switch (type) {
    case SurvivalStatTypes::Hydration: return "Hydration";
    case SurvivalStatTypes::Blood: return "Blood";
    case SurvivalStatTypes::Energy: return "Energy";
    }
    return "Hydration";
}

// Does not clamp; StatIncrease and StatDecrease correct an overshoot with a second write. With a
// maximum of 100, 95 raised by 10 is written as 105, then as 100, and StatChanged runs for both.
void SurvivalStatController::SetCurrentAmount(float value) {
    _current = value;
    if (value > 0.0f) depletionTold_ = false;
    StatChanged();
}

void SurvivalStatController::Setup(SurvivalManager& manager) {
    mgr = &manager;
    depletionTold_ = false;
    _current = data.maxAmount;
    StatChanged();
}

void SurvivalStatController::StatIncrease(float amount) {
    SetCurrentAmount(_current + amount);
    if (_current >= data.maxAmount) SetCurrentAmount(data.maxAmount);
}

void SurvivalStatController::StatDecrease(float amount) {
    SetCurrentAmount(_current - amount);
    if (amount > 0.0f && _current <= 0.0f) {
        const bool tell = !depletionTold_;
        // Set before StatDepleted runs, and the write of 0 below does not clear it. An amount of
        // 0, as on a frame without elapsed time, does not count as depletion.
        depletionTold_ = true;
        SetCurrentAmount(0.0f);
        if (tell) StatDepleted();
    }
}

void BloodStatData::SetIsBleeding(bool bleeding) {
    _bleeding = bleeding;
    BleedBehavior::BleedAmount = bleeding ? 0.2f : 0.0f;
}

void BloodStatData::DamageThreshold(float amount) {
    if (amount >= 40.0f) SetIsBleeding(true);
}

void BloodStatData::Setup(SurvivalManager& manager) {
    SurvivalStatController::Setup(manager);
    hydration = &manager.hydration;
}

// With the default drain of 0.1, health 40 gives 0.1 + 0.3 = 0.4 blood per second; full health is
// lifted to 0.16 and health 0 is cut from 0.6 to 0.55. Without bleeding, blood returns at 0.65 per
// second while hydration is at least half its maximum.
void BloodStatData::StatUpdate() {
    const float dt = nh::Time::deltaTime();
    if (_bleeding) {
        const fpsHealth* body = health.Get();
        const float healthValue = body ? body->healthMeter : 100.0f;
        // A badly hurt player bleeds out faster.
        const float rate =
            std::clamp(data.defaultAutoDrainRate + std::fabs((1.0f - healthValue / 100.0f) * 0.5f), 0.16f, 0.55f);
        StatDecrease(rate * dt);
    } else if (hydration && hydration->currentAmount() >= hydration->data.maxAmount * 0.5f) {
        StatIncrease(0.65f * dt);
    }
}

// Any call ends the bleeding, even one that adds 0.
void BloodStatData::StatIncrease(float amount) {
    SurvivalStatController::StatIncrease(amount);
    SetIsBleeding(false);
}

void BloodStatData::StatDepleted() {
    if (nh::GraphOwner* graph = death.Get()) graph->SendEvent("Death");
}

void EnergyStatData::Setup(SurvivalManager& manager) {
    // StatChanged runs inside this call, before the sibling pointers are set, so it must not rely
    // on them.
    SurvivalStatController::Setup(manager);
    hydration = &manager.hydration;
    blood = &manager.blood;
}

void EnergyStatData::StatUpdate() {
    FirstPersonController* body = fps.Get();
    if (!body || !body->isMoving) return;
    float base = data.defaultAutoDrainRate;
    if (blood && blood->isBleeding()) base *= 2.0f;
    // Added after the doubling, so bleeding does not double the cost of effort. Running while
    // bleeding at half hydration and 60 percent blood, from a default of 0.1: 0.2 + 0.05 + 0.025 +
    // 0.02 = 0.295 per second.
    if (body->isRunning) base += 0.05f;
    if (body->isJumping) base += 0.05f;
    drainRate = base;
    const float hydrationShare = hydration ? hydration->GetCurrentAmountPercent() : 1.0f;
    const float bloodShare = blood ? blood->GetCurrentAmountPercent() : 1.0f;
    StatDecrease(nh::Time::deltaTime() *
                 (base + 0.05f * std::fabs(1.0f - hydrationShare) + 0.05f * std::fabs(1.0f - bloodShare)));
    if (pStamina* meter = stamina.Get()) meter->energyDrainSpeed = std::fabs(1.0f - GetCurrentAmountPercent()) * 0.5f;
}

void EnergyStatData::StatChanged() {
    const float value = currentAmount();
    FirstPersonController* body = fps.Get();
    // Undoes StatDepleted once energy is above 0. The flag check keeps the event from being raised
    // on every change.
    if (value > 0.0f && body && body->energyCantRun) {
        body->energyCantRun = false;
        Message::Ui::StaminiaMeterToggleEvent.Raise(true);
    }
    const bool slow = value < 25.0f;
    // slowBand_ is empty at first, so the first change writes a scale whatever the value.
    if (!slowBand_ || *slowBand_ != slow) {
        slowBand_ = slow;
        const float scale = TimeScaleFor(value);
        GlobalData::DefaultTimeScale = scale;
        // A paused game stays paused: whoever resumes it restores the default written above.
        if (nh::Time::timeScale() != 0.0f) nh::Time::SetTimeScale(scale);
    }
    if (body) {
        if (value <= 10.0f) {
            if (!body->ForceCrawl) body->EnableForceCrawl();
        } else if (body->ForceCrawl) {
            body->DisableForceCrawl();
        }
    }
}

void EnergyStatData::StatDepleted() {
    // Runs after the write of 0, so StatChanged does not clear the flag until energy rises.
    if (FirstPersonController* body = fps.Get()) body->energyCantRun = true;
    Message::Ui::StaminiaMeterToggleEvent.Raise(false);
}

void HydrationStatData::Setup(SurvivalManager& manager) {
    SurvivalStatController::Setup(manager);
    blood = &manager.blood;
}

// At the default 0.1 per second, 100 hydration lasts 1000 seconds, or 500 while bleeding.
void HydrationStatData::StatUpdate() {
    float rate = data.defaultAutoDrainRate;
    if (blood && blood->isBleeding()) rate *= 2.0f;
    drainRate = rate;
    StatDecrease(rate * nh::Time::deltaTime());
}

void HydrationStatData::StatChanged() {
    BlurredVision* vision = blur.Get();
    if (!vision) return;
    const float v = currentAmount();
    // The blur grows with thirst: 40 gives (1 - 0.4) * 6 = 3.6. At exactly 50 nothing is switched,
    // so the blur keeps its state there.
    const float blurSize = (1.0f - v / 100.0f) * 6.0f;
    if (vision->isOn && v > 50.0f) vision->BlurOff(2.0f);
    if (!vision->isOn && v < 50.0f) vision->BlurOn(2.0f, 2.0f, blurSize, 0.1f);
    // Hydration changes every frame while it drains, so the blur follows the thirst continuously.
    if (vision->isOn && v < 50.0f) vision->BlurAdjust(1.0f, 2.0f, blurSize, 0.1f);
}

void HydrationStatData::StatDepleted() {
    if (nh::GraphOwner* graph = death.Get()) graph->SendEvent("Death");
}

} // namespace OrsolinClone
