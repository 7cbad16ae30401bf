#pragma once

#include <optional>
#include <string_view>

#include "engine/object/Ref.h"

namespace nh {
class GraphOwner;
}

namespace OrsolinClone {

class SurvivalManager;
class BlurredVision;
class fpsHealth;
class pStamina;
class FirstPersonController;

// Stored as its number; the names are also the save keys' stems ("Blood_Stat").
enum class SurvivalStatTypes { Hydration = 0, Blood = 1, Energy = 2 };

std::string_view SurvivalStatTypeName(SurvivalStatTypes type);

struct SurvivalStatData {
    SurvivalStatTypes type = SurvivalStatTypes::Hydration;
    float maxAmount = 100.0f;
    float defaultAutoDrainRate = 0.1f; // per second
};

// One survival stat: a value between 0 and its maximum that the manager ticks. Every write of the value
// goes through SetCurrentAmount, which tells StatChanged. A stat held by the manager points at its
// siblings (they live and die together inside the manager).
class SurvivalStatController {
public:
    virtual ~SurvivalStatController() = default;

    SurvivalManager* mgr = nullptr;
    SurvivalStatData data;
    float _current = 0.0f;

    float currentAmount() const { return _current; }
    void SetCurrentAmount(float value);
    float GetCurrentAmountPercent() const { return data.maxAmount != 0.0f ? _current / data.maxAmount : 0.0f; }

    virtual void Setup(SurvivalManager& manager);
    virtual void StatUpdate() {}
    virtual void StatIncrease(float amount);
    // Depletion is told once per fall to 0: a stat held at 0 does not repeat it on every further
    // decrease (the death graph would restart its transition every frame); it is armed again as soon
    // as the value rises above 0.
    virtual void StatDecrease(float amount);
    virtual void StatChanged() {}
    virtual void StatDepleted() {}

    bool depletionTold() const { return depletionTold_; }

private:
    bool depletionTold_ = false;
};

class HydrationStatData;

class BloodStatData : public SurvivalStatController {
public:
    nh::Ref<fpsHealth> health;
    HydrationStatData* hydration = nullptr;
    bool _bleeding = false;
    nh::Ref<nh::GraphOwner> death;

    bool isBleeding() const { return _bleeding; }
    // Also sets the screen's steady bleeding (0.2 while bleeding, else 0).
    void SetIsBleeding(bool bleeding);
    // A hit of 40 or more starts bleeding.
    void DamageThreshold(float amount);

    void Setup(SurvivalManager& manager) override;
    void StatUpdate() override;
    void StatIncrease(float amount) override;
    void StatDepleted() override;
};

class EnergyStatData : public SurvivalStatController {
public:
    HydrationStatData* hydration = nullptr;
    BloodStatData* blood = nullptr;
    nh::Ref<pStamina> stamina;
    nh::Ref<FirstPersonController> fps;
    float drainRate = 0.0f;

    // The time scale energy asks for: 0.85 below 25, else 1.
    static float TimeScaleFor(float energy) { return energy < 25.0f ? 0.85f : 1.0f; }

    void Setup(SurvivalManager& manager) override;
    void StatUpdate() override;
    void StatChanged() override;
    void StatDepleted() override;

private:
    // The band last written (true: below 25). The time scale is written only when the band changes,
    // so other writers (the pause menu, photo mode, the debug overlay) are not overridden every frame.
    std::optional<bool> slowBand_;
};

class HydrationStatData : public SurvivalStatController {
public:
    BloodStatData* blood = nullptr;
    float drainRate = 0.0f;
    nh::Ref<BlurredVision> blur;
    nh::Ref<nh::GraphOwner> death;

    void Setup(SurvivalManager& manager) override;
    void StatUpdate() override;
    void StatChanged() override;
    void StatDepleted() override;
};

} // namespace OrsolinClone
