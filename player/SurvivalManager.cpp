/*
 * Keeps the survival stats running and shows them. On waking, the first manager links the three
 * stats, subscribes to the hub and, off Hard, leaves them full and paused. Update then ticks them,
 * while damage, healing, food and water arrive as hub events; hits add up in a timed window that
 * can start bleeding. The display holds no copy of the values but reads them from the static
 * instance at each refresh.
 */
#include "player/SurvivalManager.h"

#include <cmath>
#include <string>

#include "core/effects/BleedBehavior.h"
#include "core/hub/Message.h"
#include "core/language/LanguageController.h"
#include "core/modes/DifficultyManager.h"
#include "core/save/SaveFile.h"
#include "engine/base/Log.h"
#include "engine/base/StaticResets.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Time.h"
#include "engine/ui/Graphic.h"

NH_STATIC_RESTORE(SurvivalManager, Session, OrsolinClone::SurvivalManager::instance);

namespace OrsolinClone {

using Tessoral::Tools::Language::LanguageController;

NH_REGISTER(SurvivalManager, "SurvivalManager")
    .Field("hydration", &SurvivalManager::hydration)
    .Field("blood", &SurvivalManager::blood)
    .Field("energy", &SurvivalManager::energy)
    .Field("pauseStats", &SurvivalManager::pauseStats)
    .Field("isActive", &SurvivalManager::isActive)
    .Op("PauseStats", &SurvivalManager::PauseStats)
    .Op("ResumeStats", &SurvivalManager::ResumeStats)
    .Op("HardModeCheck", &SurvivalManager::HardModeCheck)
    .Op("SetStartingStats", &SurvivalManager::SetStartingStats)
    .Op("DisableStats", &SurvivalManager::DisableStats)
    .Op("PlayerDeath_StatSet", &SurvivalManager::PlayerDeath_StatSet)
    .Op("DecreaseAllStats", &SurvivalManager::DecreaseAllStats)
    .Op("DamageThreshold", &SurvivalManager::DamageThreshold)
    .Op("SaveStats", &SurvivalManager::SaveStats)
    .Op("LoadStats", &SurvivalManager::LoadStats);

NH_REGISTER(SurvivalUI, "SurvivalUI")
    .Field("StatsDisplay", &SurvivalUI::StatsDisplay)
    .Field("BleedingDisplay", &SurvivalUI::BleedingDisplay)
    .Field("bloodMeter", &SurvivalUI::bloodMeter)
    .Field("hydrationMeter", &SurvivalUI::hydrationMeter)
    .Field("energyMeter", &SurvivalUI::energyMeter)
    .Field("startOnEnable", &SurvivalUI::startOnEnable)
    .Op("StartUI", &SurvivalUI::StartUI)
    .Op("EndUI", &SurvivalUI::EndUI)
    .Op("UpdateUI", &SurvivalUI::UpdateUI);

namespace {

bool OnHard() { return DifficultyManager::CurrentDifficulty == DifficultyLevel::Hard; }

// A meter is its image filled from the left by the stat's share of its maximum.
void Fill(const nh::Ref<nh::Image>& meter, const SurvivalStatController& stat) {
    nh::Image* image = meter.Get();
    if (!image) return;
    image->type = nh::ImageType::Filled;
    image->SetFillAmount(stat.GetCurrentAmountPercent());
}

std::string SaveKey(SurvivalStatTypes type) { return std::string(SurvivalStatTypeName(type)) + "_Stat"; }

} // namespace

SurvivalManager::SurvivalManager() {
    hydration.data.type = SurvivalStatTypes::Hydration;
    blood.data.type = SurvivalStatTypes::Blood;
    energy.data.type = SurvivalStatTypes::Energy;
}

void SurvivalManager::Awake() {
    // A second copy returns before subscribing, so each event reaches the stats once and its
    // registered_ stays false.
    if (instance && instance.Get() != this) return;
    instance = this;
    registered_ = true;
    Message::HumanoidEvents::PlayerDamagedThresholdEvent.Add(this, &SurvivalManager::PlayerTakesDamage);
    Message::SetHealthPlayer.Add(this, &SurvivalManager::PlayerHeals);
    Message::SetEnergyPlayer.Add(this, &SurvivalManager::PlayerEatsFood);
    Message::SetHydrationPlayer.Add(this, &SurvivalManager::PlayerDrinksWater);
    Setup();
    // Setup has already filled the stats; off Hard they are also stopped here, until HardModeCheck
    // finds the difficulty changed.
    if (!OnHard()) {
        pauseStats = true;
        isActive = false;
        SetStartingValues();
    }
}

void SurvivalManager::OnDestroy() {
    if (!registered_) return;
    Message::HumanoidEvents::PlayerDamagedThresholdEvent.Remove(this, &SurvivalManager::PlayerTakesDamage);
    Message::SetHealthPlayer.Remove(this, &SurvivalManager::PlayerHeals);
    Message::SetEnergyPlayer.Remove(this, &SurvivalManager::PlayerEatsFood);
    Message::SetHydrationPlayer.Remove(this, &SurvivalManager::PlayerDrinksWater);
    StopAllRoutines();
}

void SurvivalManager::Setup() {
    nh::Log::Info("@@@@@ Setup SurvivalManager");
    // GetStat finds nothing until this list is filled. Its order is also the tick order: blood and
    // energy read the hydration already lowered in the same frame.
    stats = {&hydration, &blood, &energy};
    hydration.Setup(*this);
    blood.Setup(*this);
    energy.Setup(*this);
}

void SurvivalManager::Update() {
    if (!registered_ || !isActive || pauseStats) return;
    for (SurvivalStatController* stat : stats) stat->StatUpdate();
}

void SurvivalManager::SetStartingValues() {
    hydration.SetCurrentAmount(100.0f);
    blood.SetCurrentAmount(100.0f);
    energy.SetCurrentAmount(100.0f);
    // Needed apart from the amounts, because SetCurrentAmount leaves the bleeding flag and the
    // screen effect alone.
    blood.SetIsBleeding(false);
}

// Undoes the idle state Awake chose if the difficulty was not yet Hard; the amounts stay as they
// are. Update needs both flags, so both are set.
void SurvivalManager::HardModeCheck() {
    if (!OnHard()) return;
    pauseStats = false;
    isActive = true;
}

void SurvivalManager::SetStartingStats() { SetStartingValues(); }

// ResumeStats alone does not restart the stats after this, since isActive stays false.
void SurvivalManager::DisableStats() {
    SetStartingValues();
    pauseStats = true;
    isActive = false;
}

// With the default maximum of 100, hydration at 40 is under the half that blood needs to
// regenerate, and under 50, where the blur begins. Energy at 50 stays clear of the slow time scale
// below 25 and the forced crawl at 10.
void SurvivalManager::PlayerDeath_StatSet() {
    if (!OnHard()) return;
    hydration.SetCurrentAmount(40.0f);
    blood.SetIsBleeding(false);
    blood.SetCurrentAmount(40.0f);
    energy.SetCurrentAmount(50.0f);
}

SurvivalStatController* SurvivalManager::GetStat(SurvivalStatTypes type) {
    for (SurvivalStatController* stat : stats)
        if (stat->data.type == type) return stat;
    return nullptr;
}

// A type with no stat is ignored. The call is virtual, so increasing blood also stops the
// bleeding.
void SurvivalManager::IncreaseStat(SurvivalStatTypes type, float amount) {
    if (SurvivalStatController* stat = GetStat(type)) stat->StatIncrease(amount);
}

void SurvivalManager::DecreaseStat(SurvivalStatTypes type, float amount) {
    if (SurvivalStatController* stat = GetStat(type)) stat->StatDecrease(amount);
}

void SurvivalManager::DecreaseAllStats(float amount) {
    for (SurvivalStatController* stat : stats) stat->StatDecrease(amount);
}

void SurvivalManager::DamageThreshold(float amount) { blood.DamageThreshold(amount); }

void SurvivalManager::SaveStats() {
    nh::KeyValueFile& file = SaveFile::GetCache();
    for (const SurvivalStatController* stat : stats) file.Save(SaveKey(stat->data.type), stat->currentAmount());
    file.Save("isBleeding", blood.isBleeding());
}

void SurvivalManager::LoadStats() {
    if (!OnHard()) return;
    const nh::KeyValueFile& file = SaveFile::GetCache();
    for (SurvivalStatController* stat : stats) {
        const std::string key = SaveKey(stat->data.type);
        float value = file.Load(key, stat->data.maxAmount);
        // A NaN would stay NaN through every later subtraction and never compare as 0 or less, so
        // the stat could not deplete.
        if (!std::isfinite(value)) {
            nh::Log::Error(file.name() + ": key \"" + key + "\": not a finite number; the stat starts full");
            value = stat->data.maxAmount;
        }
        stat->SetCurrentAmount(value);
    }
    blood.SetIsBleeding(file.Load("isBleeding", false));
}

void SurvivalManager::PlayerTakesDamage(float amount, DamageType type) {
    if (!OnHard() || type == DamageType::FireHit) return;
    // Hits add up while the window is open: 15, 15 and 10, each within 3 seconds of the last,
    // reach 40 and start bleeding, though none would alone.
    damageBuildUp += amount;
    // Exactly 0 means no window is running, which keeps a single routine at a time. The time is
    // set before the start, so the loop finds it positive however soon it runs.
    if (damageCooldown == 0.0f) {
        damageCooldown = 3.0f;
        StartRoutine(ResetDamageBuildUp());
    }
    damageCooldown = 3.0f; // every hit restarts the window
    if (damageBuildUp >= 40.0f) blood.SetIsBleeding(true);
}

nh::Routine SurvivalManager::ResetDamageBuildUp() {
    while (damageCooldown > 0.0f) {
        co_await nh::NextFrame();
        damageCooldown -= nh::Time::deltaTime();
    }
    damageBuildUp = 0.0f;
    // The last subtraction can leave a negative remainder, which would fail the test for 0 on the
    // next hit and start no new window.
    damageCooldown = 0.0f;
}

void SurvivalManager::PlayerHeals(float value) {
    // Healing stops the bleeding but gives no blood back; that comes from the blood stat's own
    // regeneration.
    if (value > 0.0f) blood.SetIsBleeding(false);
}

void SurvivalManager::PlayerEatsFood(float value) { energy.StatIncrease(value); }

void SurvivalManager::PlayerDrinksWater(float value) { hydration.StatIncrease(value); }

std::string SurvivalUI::StatsText(float blood, float hydration, float energy) {
    // nearbyint rounds halves to even under the default rounding mode.
    auto rounded = [](float v) { return std::to_string(static_cast<long long>(std::nearbyint(v))); };
    std::string text = LanguageController::GetStringForEntryByGUID(BloodLabelGuid) + rounded(blood) + "% | ";
    text += LanguageController::GetStringForEntryByGUID(HydrationLabelGuid) + rounded(hydration) + "% | ";
    text += LanguageController::GetStringForEntryByGUID(EnergyLabelGuid) + rounded(energy) + "%";
    return text;
}

void SurvivalUI::OnEnable() {
    if (startOnEnable) StartUI();
}

void SurvivalUI::StartUI() {
    shown_ = true;
    if (OnHard()) {
        StartRoutine(DisplayLoop());
        ShowBleeding();
        return;
    }
    // Off Hard no loop is started, so text and marker left from an earlier showing are cleared
    // once here.
    if (nh::Text* text = StatsDisplay.Get()) text->text.clear();
    if (nh::GameObject* marker = BleedingDisplay.Get()) marker->SetActive(false);
}

void SurvivalUI::ShowBleeding() {
    const SurvivalManager* manager = SurvivalManager::instance.Get();
    nh::GameObject* marker = BleedingDisplay.Get();
    if (manager && marker) marker->SetActive(manager->blood.isBleeding());
}

void SurvivalUI::EndUI() {
    shown_ = false;
    StopAllRoutines();
}

// Refreshes before the first wait, so the values appear without a delay. Leaving Hard ends the
// loop, and StartUI has to run again to restart it.
nh::Routine SurvivalUI::DisplayLoop() {
    while (OnHard()) {
        UpdateUI();
        co_await nh::WaitSeconds(1.0f);
    }
}

void SurvivalUI::UpdateUI() {
    const SurvivalManager* manager = SurvivalManager::instance.Get();
    if (!manager) return;
    if (nh::Text* text = StatsDisplay.Get())
        text->text = StatsText(manager->blood.currentAmount(), manager->hydration.currentAmount(),
                               manager->energy.currentAmount());
    // A display that stays up (the HUD) keeps the marker and meters current too.
    ShowBleeding();
    Fill(bloodMeter, manager->blood);
    Fill(hydrationMeter, manager->hydration);
    Fill(energyMeter, manager->energy);
}

} // namespace OrsolinClone
