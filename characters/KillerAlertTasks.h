#pragma once

#include <vector>

#include "characters/Health.h"
#include "core/toolkit/WindDown.h"
#include "engine/base/Vector3.h"
#include "engine/graph/Task.h"
#include "engine/graph/Value.h"
#include "engine/object/Ref.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "interactables/LightSwitch.h"

namespace GraphTasks {

// The killer's conditions on what it hears and feels. Each hears its hub event from its first use
// (the noise and light-switch alerts only while enabled), latches it in the handler and reports it
// once at its next check; all drop their handlers when the scene's clean-up event is raised.

// A noise alert addressed to the agent moves Target to the noise and latches; further alerts are
// ignored for WindDownTime seconds.
class HeardNoiseAlert : public nh::ConditionTask {
public:
    nh::Param<nh::Ref<nh::Transform>> Target;
    nh::Param<float> WindDownTime{2};
    nh::Param<bool> Ignore;
    nh::Param<bool> IgnoreDebug; // kept for graph data

    ~HeardNoiseAlert() override;
    void Alerted(nh::Transform* agent, nh::Vector3 position, float radius);
    bool isAlerted() const { return isAlerted_; }
    bool isWindingDown() const { return windDown_.isRunning(); }

protected:
    std::string OnInit() override;
    bool OnCheck() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Destroy();
    bool isAlerted_ = false;
    bool listening_ = false;
    WindDown windDown_;
};

// An alarm (the alarm object, a shot, the sprung trap) moves Target to the origin, then onto the
// navigation mesh within 6 m of it when there is mesh there, and latches. No wind-down.
class AlarmAlerted : public nh::ConditionTask {
public:
    nh::Param<nh::Ref<nh::Transform>> Target;
    nh::Param<bool> Ignore;
    nh::Param<bool> IgnoreDebug;

    ~AlarmAlerted() override;
    void AlarmAlert(nh::Transform* origin);

protected:
    std::string OnInit() override;
    bool OnCheck() override;

private:
    void Destroy();
    bool isAlerted_ = false;
};

// A hit by the player's weapons on the agent's own collider; with minimumHealthLeftToTrigger it
// reports only once the health is down to healthThreshold.
class ReceivedDamage : public nh::ConditionTask {
public:
    nh::Param<nh::Vector3> hitPt;
    nh::Param<bool> minimumHealthLeftToTrigger;
    nh::Param<float> healthThreshold;
    nh::Param<nh::Ref<Humanoid::Health>> characterHealth;

    ~ReceivedDamage() override;
    void Damage(nh::Collider* hit, float amount, nh::Vector3 point);

protected:
    std::string OnInit() override;
    bool OnCheck() override;

private:
    void Destroy();
    bool isDamaged_ = false;
};

// Adds up the damage events heard while isAttacking; true once the sum reaches maxDamageDealt. The
// graph resets the sum.
class DamageDealtCheck : public nh::ConditionTask {
public:
    nh::Param<float> damageDealt;
    nh::Param<float> maxDamageDealt;
    nh::Param<bool> isAttacking;

    ~DamageDealtCheck() override;
    void DamageDealt(nh::Transform* hit, nh::Vector3 point, nh::Vector3 normal, float amount);

protected:
    std::string OnInit() override;
    bool OnCheck() override;

private:
    void Destroy();
};

// A light switch the player toggled where the agent could see its lamp: Target goes to the switch's
// way point, TargetIKPos to the switch, LightSwitch names it. Wind-down as for noises.
class LightSwitchToggledAlert : public nh::ConditionTask {
public:
    nh::Param<nh::Ref<nh::Transform>> Target;
    nh::Param<nh::Vector3> TargetIKPos;
    nh::Param<nh::Ref<::LightSwitch>> LightSwitch;
    nh::Param<float> WindDownTime{2};
    nh::Param<bool> Ignore;
    nh::Param<bool> IgnoreDebug; // kept for graph data

    ~LightSwitchToggledAlert() override;
    void Alerted(nh::Transform* agent, ::LightSwitch* lightSwitch);

protected:
    std::string OnInit() override;
    bool OnCheck() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Destroy();
    bool isAlerted_ = false;
    bool listening_ = false;
    WindDown windDown_;
};

// True while the switch is in its start position; false for none.
class IsLightSwitchToggledToDefault : public nh::ConditionTask {
public:
    nh::Param<nh::Ref<::LightSwitch>> LightSwitch;

protected:
    bool OnCheck() override;
};

// Finds a switch near the agent (objects named "... Light Switch ..." on "ScenarioCollision" within
// `distance` of its raised eyes) that the search mode asks for: the first one in sight with UseSight,
// otherwise the farthest (on the agent's floor with SameGroundLevel). Writes it to SaveAs and its way
// point to Target.
class LightSwithInView : public nh::ConditionTask {
public:
    enum class Mode { NotDefault = 0, TurnOff = 1, TurnOn = 2 };

    nh::Param<Mode> SearchMode;
    nh::Param<bool> UseSight;
    nh::Param<bool> SameGroundLevel;
    nh::Param<float> distance{8};
    nh::Param<nh::Ref<nh::Transform>> Target;
    nh::Param<nh::Ref<::LightSwitch>> SaveAs;

    static bool Wanted(const ::LightSwitch& lightSwitch, Mode mode);

protected:
    std::string OnInit() override;
    bool OnCheck() override;

private:
    uint32_t alertOverlapSphereLayers_ = 0;
    uint32_t alertRaycastLayers_ = 0;
};

// Sets a switch: back to its start position (with its sound, only when it is not there) with
// setToDefault, else silently to Toggle.
class LightSwitchToggle : public nh::ActionTask {
public:
    nh::Param<nh::Ref<::LightSwitch>> LightSwitch;
    nh::Param<bool> Toggle;
    nh::Param<bool> setToDefault;

protected:
    void OnExecute() override;
};

} // namespace GraphTasks
