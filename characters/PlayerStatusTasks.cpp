/*
 * Lets graphs read player state that arrives as events. The actions subscribe in OnInit, keep the
 * latest state in a private flag and copy it to a graph variable in OnExecute. LighterCheck and
 * UnderBedHidingCheck also write variables straight from their handlers. FlashlightCheck is the
 * exception: it subscribes to nothing and reads the flashlight when asked.
 */
#include "characters/PlayerStatusTasks.h"

#include "core/hub/Message.h"
#include "engine/graph/TaskRegistry.h"
#include "interactables/HideBedInteractable.h"

namespace GraphTasks {

// Destroy can run twice, once for the scene event and once here, so removing a handler that is
// already gone has to be harmless. The same holds for the other actions; without the removal, the
// hub would keep a handler into a deleted task.
PlayerInVentCheck::~PlayerInVentCheck() { Destroy(); }
std::string PlayerInVentCheck::OnInit() {
    Message::VentEnterExitEvent.Add(this, &PlayerInVentCheck::updatedVentStatus);
    Message::SceneDestroyEvent.Add(this, &PlayerInVentCheck::Destroy);
    return {};
}
void PlayerInVentCheck::Destroy() {
    Message::VentEnterExitEvent.Remove(this, &PlayerInVentCheck::updatedVentStatus);
    Message::SceneDestroyEvent.Remove(this, &PlayerInVentCheck::Destroy);
}
void PlayerInVentCheck::OnExecute() {
    // Several events between two executions leave only the last one visible to the graph.
    ventStatus.Set(inVent_);
    EndAction(true);
}

PoisonGasStatusCheck::~PoisonGasStatusCheck() { Destroy(); }
std::string PoisonGasStatusCheck::OnInit() {
    // Both events change the same flag: set gives it a value, toggle inverts whatever it holds, so
    // their order matters.
    Message::PoisonGasSetEvent.Add(this, &PoisonGasStatusCheck::gasSet);
    Message::PoisonGasToggleEvent.Add(this, &PoisonGasStatusCheck::gasToggle);
    Message::SceneDestroyEvent.Add(this, &PoisonGasStatusCheck::Destroy);
    return {};
}
void PoisonGasStatusCheck::Destroy() {
    Message::PoisonGasSetEvent.Remove(this, &PoisonGasStatusCheck::gasSet);
    Message::PoisonGasToggleEvent.Remove(this, &PoisonGasStatusCheck::gasToggle);
    Message::SceneDestroyEvent.Remove(this, &PoisonGasStatusCheck::Destroy);
}
void PoisonGasStatusCheck::OnExecute() {
    gasStatus.Set(gas_);
    EndAction(true);
}

PlayerCrouchingCheck::~PlayerCrouchingCheck() { Destroy(); }
std::string PlayerCrouchingCheck::OnInit() {
    Message::CrouchingPlayer.Add(this, &PlayerCrouchingCheck::updateCrouch);
    Message::SceneDestroyEvent.Add(this, &PlayerCrouchingCheck::Destroy);
    return {};
}
void PlayerCrouchingCheck::Destroy() {
    Message::CrouchingPlayer.Remove(this, &PlayerCrouchingCheck::updateCrouch);
    Message::SceneDestroyEvent.Remove(this, &PlayerCrouchingCheck::Destroy);
}
void PlayerCrouchingCheck::OnExecute() {
    // With the default values this writes 1.2 for a crouching player and 1.5 for a standing one.
    // The variable changes only on execution, not when the player crouches.
    AttackStoppingDistanceVar.Set(crouching_ ? CrouchStoppingDist.value() : StandStoppingDist.value());
    EndAction(true);
}

LighterCheck::~LighterCheck() { Destroy(); }
std::string LighterCheck::OnInit() {
    Message::LighterToggleEvent.Add(this, &LighterCheck::updateLighter);
    Message::FlashlightToggleEvent.Add(this, &LighterCheck::updateFlashlight);
    Message::SceneDestroyEvent.Add(this, &LighterCheck::Destroy);
    return {};
}
void LighterCheck::Destroy() {
    Message::LighterToggleEvent.Remove(this, &LighterCheck::updateLighter);
    Message::FlashlightToggleEvent.Remove(this, &LighterCheck::updateFlashlight);
    Message::SceneDestroyEvent.Remove(this, &LighterCheck::Destroy);
}
void LighterCheck::updateLighter(bool lit) {
    // Turning the lighter off does not darken the result while the flashlight flag is still set.
    lighter_ = lit;
    ChangeLayers();
}
void LighterCheck::updateFlashlight(bool on) {
    flashlight_ = on;
    ChangeLayers();
}
// Runs from both handlers and from OnExecute, so the two outputs are always written together and
// agree.
void LighterCheck::ChangeLayers() {
    // Reading the flashlight itself catches one that was switched on before this task subscribed.
    // The check can only set the flag; clearing it is left to updateFlashlight.
    if (const Flashlight* flashlight = FlashlightStatus.value().Get(); flashlight && flashlight->flashlightOn)
        flashlight_ = true;
    const bool lit = lighter_ || flashlight_;
    // Either light is enough to select the onLighter layers.
    SightLayers.Set(lit ? onLighter.value() : offLighter.value());
    LighterStatus.Set(lit);
}
void LighterCheck::OnExecute() {
    ChangeLayers();
    EndAction(true);
}

UnderBedHidingCheck::~UnderBedHidingCheck() { Destroy(); }
std::string UnderBedHidingCheck::OnInit() {
    Message::HidingPlayerEvent.Add(this, &UnderBedHidingCheck::underBedEnter);
    Message::HideExitEvent.Add(this, &UnderBedHidingCheck::underBedExit);
    Message::SceneDestroyEvent.Add(this, &UnderBedHidingCheck::Destroy);
    return {};
}
void UnderBedHidingCheck::Destroy() {
    Message::HidingPlayerEvent.Remove(this, &UnderBedHidingCheck::underBedEnter);
    Message::HideExitEvent.Remove(this, &UnderBedHidingCheck::underBedExit);
    Message::SceneDestroyEvent.Remove(this, &UnderBedHidingCheck::Destroy);
}
// The stand point and bed reach the graph at once, while isUnderBed follows at the next execution,
// so a graph may see the new bed before the flag.
void UnderBedHidingCheck::underBedEnter(nh::Transform* killerStandPt, nh::Transform* bed) {
    underBed_ = true;
    KillerPt.Set(nh::Ref<nh::Transform>(killerStandPt));
    BedPlayerHidingUnder.Set(nh::Ref<nh::Transform>(bed));
}
void UnderBedHidingCheck::underBedExit() {
    // The bed stored on entry is the one told that hiding has ended. A missing bed, or one without
    // the component, is skipped and the flag is still cleared.
    if (nh::Transform* bed = BedPlayerHidingUnder.value().Get())
        if (auto* hideBed = bed->GetComponent<OrsolinClone::HideBedInteractable>()) hideBed->OnUnHideEvent.Invoke();
    // KillerPt and BedPlayerHidingUnder keep their last values, so graphs should go by isUnderBed.
    underBed_ = false;
}
void UnderBedHidingCheck::OnExecute() {
    isUnderBed.Set(underBed_);
    EndAction(true);
}

// Answers false when no flashlight is bound. Unlike LighterCheck it remembers nothing, so it
// follows the flashlight's current state.
bool FlashlightCheck::OnCheck() {
    const Flashlight* flashlight = FlashlightStatus.value().Get();
    return flashlight && flashlight->flashlightOn;
}

NH_REGISTER_TASKS(PlayerStatus) {
    using nh::VarKind;
    using nh::VarType;
    // Component parameters are registered with the type they refer to; the bool, float and layer
    // parameters below need no such description.
    const VarType transform{VarKind::Component, VarKind::None, "Transform"};
    const VarType flashlight{VarKind::Component, VarKind::None, "Flashlight"};
    nh::TaskRegistry::Action<PlayerInVentCheck>("PlayerInVentCheck")
        .Param("ventStatus", &PlayerInVentCheck::ventStatus);
    nh::TaskRegistry::Action<PoisonGasStatusCheck>("PoisonGasStatusCheck")
        .Param("gasStatus", &PoisonGasStatusCheck::gasStatus);
    nh::TaskRegistry::Action<PlayerCrouchingCheck>("PlayerCrouchingCheck")
        .Param("CrouchStoppingDist", &PlayerCrouchingCheck::CrouchStoppingDist)
        .Param("StandStoppingDist", &PlayerCrouchingCheck::StandStoppingDist)
        .Param("AttackStoppingDistanceVar", &PlayerCrouchingCheck::AttackStoppingDistanceVar);
    nh::TaskRegistry::Action<LighterCheck>("LighterCheck")
        .Param("FlashlightStatus", &LighterCheck::FlashlightStatus, flashlight)
        .Param("LighterStatus", &LighterCheck::LighterStatus)
        .Param("SightLayers", &LighterCheck::SightLayers)
        .Param("onLighter", &LighterCheck::onLighter)
        .Param("offLighter", &LighterCheck::offLighter);
    nh::TaskRegistry::Action<UnderBedHidingCheck>("UnderBedHidingCheck")
        .Param("KillerPt", &UnderBedHidingCheck::KillerPt, transform)
        .Param("BedPlayerHidingUnder", &UnderBedHidingCheck::BedPlayerHidingUnder, transform)
        .Param("isUnderBed", &UnderBedHidingCheck::isUnderBed);
    nh::TaskRegistry::Condition<FlashlightCheck>("FlashlightCheck")
        .Param("FlashlightStatus", &FlashlightCheck::FlashlightStatus, flashlight);
}

} // namespace GraphTasks
