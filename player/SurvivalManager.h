#pragma once

#include <vector>

#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/Ref.h"
#include "engine/time/Routine.h"
#include "player/SurvivalStatController.h"
#include "player/decl/DamageType.h"

namespace nh {
class Image;
class Text;
} // namespace nh

namespace OrsolinClone {

// The Hard-difficulty survival stats of one scene: hydration, blood and energy, ticked every frame
// while active and not paused. The first manager to wake registers as `instance` and hears the hub
// (typed hits, healing, food, water); a later copy in the same scene stays inert. On the other
// difficulties the stats are full and idle from wake on.
class SurvivalManager : public nh::Component {
public:
    static inline nh::Ref<SurvivalManager> instance;

    HydrationStatData hydration;
    BloodStatData blood;
    EnergyStatData energy;
    std::vector<SurvivalStatController*> stats; // hydration, blood, energy; built at wake
    bool pauseStats = false;
    bool isActive = true;
    float damageBuildUp = 0.0f;
    float damageCooldown = 0.0f; // seconds left of the build-up window

    SurvivalManager();
    // The stats point at each other and at this manager, so a copy would point into the original.
    SurvivalManager(const SurvivalManager&) = delete;
    SurvivalManager& operator=(const SurvivalManager&) = delete;

    void PauseStats() { pauseStats = true; }
    void ResumeStats() { pauseStats = false; }
    // Called by the save system once it has restored the difficulty.
    void HardModeCheck();
    void SetStartingStats();
    void DisableStats();
    void PlayerDeath_StatSet();

    SurvivalStatController* GetStat(SurvivalStatTypes type);
    void IncreaseStat(SurvivalStatTypes type, float amount);
    void DecreaseStat(SurvivalStatTypes type, float amount);
    void DecreaseAllStats(float amount);
    // Scene and graph access to the blood stat's threshold: a hit of 40 or more starts bleeding.
    void DamageThreshold(float amount);

    // One float per stat under "<Type>_Stat" and "isBleeding", in the current save slot. Saving
    // happens on every difficulty; loading only on Hard (missing keys give full stats, no bleeding).
    void SaveStats();
    void LoadStats();

    void PlayerTakesDamage(float amount, DamageType type);
    void PlayerHeals(float value);
    void PlayerEatsFood(float value);
    void PlayerDrinksWater(float value);

    // Whether this copy is the registered one (the others stay inert).
    bool registered() const { return registered_; }

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Setup();
    void SetStartingValues();
    nh::Routine ResetDamageBuildUp();
    bool registered_ = false;
};

// The stats' display: a text of the three values refreshed once a second of game time while the
// difficulty is Hard, the bleeding marker and, optionally, a filled meter per stat. The mode machine
// starts and ends it with the inventory screen; a copy on the HUD sets `startOnEnable` instead.
class SurvivalUI : public nh::Component {
public:
    nh::Ref<nh::Text> StatsDisplay;
    nh::Ref<nh::GameObject> BleedingDisplay;
    nh::Ref<nh::Image> bloodMeter;
    nh::Ref<nh::Image> hydrationMeter;
    nh::Ref<nh::Image> energyMeter;
    bool startOnEnable = false;

    void StartUI();
    void EndUI();
    void UpdateUI();
    bool shown() const { return shown_; }

    static constexpr const char* BloodLabelGuid = "39993277-ba4f-42f3-ac91-e360da7d70d3";
    static constexpr const char* HydrationLabelGuid = "8f654419-a43b-4831-9a28-347af431dad9";
    static constexpr const char* EnergyLabelGuid = "e67dc3d4-649b-445a-bf97-b5e1a9a6ece2";

    // The display's text for the three values (rounded half to even).
    static std::string StatsText(float blood, float hydration, float energy);

protected:
    void OnEnable() override;

private:
    nh::Routine DisplayLoop();
    void ShowBleeding();
    bool shown_ = false;
};

} // namespace OrsolinClone
