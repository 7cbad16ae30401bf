#pragma once

#include "engine/graph/Task.h"
#include "engine/graph/Value.h"
#include "engine/object/Ref.h"
#include "engine/object/Transform.h"
#include "player/Flashlight.h"

namespace GraphTasks {

// Graph copies of the player's status, for graphs that keep their own: each action hears its events
// from its first use, also while its node is not running, remembers the last one and writes it into
// its bound variable when executed (ending at once). The remembered values start false. Each drops
// its handlers when the scene's clean-up event is raised.

class PlayerInVentCheck : public nh::ActionTask {
public:
    nh::Param<bool> ventStatus;
    ~PlayerInVentCheck() override;
    void updatedVentStatus(bool inVent) { inVent_ = inVent; }

protected:
    std::string OnInit() override;
    void OnExecute() override;

private:
    void Destroy();
    bool inVent_ = false;
};

// A toggle flips the remembered state, so two toggles between executions cancel out.
class PoisonGasStatusCheck : public nh::ActionTask {
public:
    nh::Param<bool> gasStatus;
    ~PoisonGasStatusCheck() override;
    void gasSet(bool on) { gas_ = on; }
    void gasToggle() { gas_ = !gas_; }

protected:
    std::string OnInit() override;
    void OnExecute() override;

private:
    void Destroy();
    bool gas_ = false;
};

class PlayerCrouchingCheck : public nh::ActionTask {
public:
    nh::Param<float> CrouchStoppingDist{1.2f};
    nh::Param<float> StandStoppingDist{1.5f};
    nh::Param<float> AttackStoppingDistanceVar;
    ~PlayerCrouchingCheck() override;
    void updateCrouch(bool crouching) { crouching_ = crouching; }

protected:
    std::string OnInit() override;
    void OnExecute() override;

private:
    void Destroy();
    bool crouching_ = false;
};

// The lit sight layers while the lighter or the flashlight is on. Each event updates the outputs at
// once; a flashlight seen on stays remembered as on until its off event.
class LighterCheck : public nh::ActionTask {
public:
    nh::Param<nh::Ref<Flashlight>> FlashlightStatus;
    nh::Param<bool> LighterStatus;
    nh::Param<nh::LayerMaskBits> SightLayers;
    nh::Param<nh::LayerMaskBits> onLighter;
    nh::Param<nh::LayerMaskBits> offLighter;
    ~LighterCheck() override;
    void updateLighter(bool lit);
    void updateFlashlight(bool on);
    void ChangeLayers();

protected:
    std::string OnInit() override;
    void OnExecute() override;

private:
    void Destroy();
    bool lighter_ = false;
    bool flashlight_ = false;
};

class UnderBedHidingCheck : public nh::ActionTask {
public:
    nh::Param<nh::Ref<nh::Transform>> KillerPt;
    nh::Param<nh::Ref<nh::Transform>> BedPlayerHidingUnder;
    nh::Param<bool> isUnderBed;
    ~UnderBedHidingCheck() override;
    void underBedEnter(nh::Transform* killerStandPt, nh::Transform* bed);
    void underBedExit();

protected:
    std::string OnInit() override;
    void OnExecute() override;

private:
    void Destroy();
    bool underBed_ = false;
};

// True while the flashlight is on.
class FlashlightCheck : public nh::ConditionTask {
public:
    nh::Param<nh::Ref<Flashlight>> FlashlightStatus;

protected:
    bool OnCheck() override;
};

} // namespace GraphTasks
