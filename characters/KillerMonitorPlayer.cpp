/*
 * Mirrors announcements about the player into the killer graph's blackboard, so the graph can read
 * them as plain variables. Start finds the blackboard and attaches one handler per hub event;
 * after that each event runs its handler, which writes the matching variables at once, with no
 * polling. OnDestroy detaches the same handlers. The gas state and the last bed are also held in
 * fields, because the toggle and exit events carry no arguments to tell them.
 */
#include "characters/KillerMonitorPlayer.h"

#include "core/hub/Message.h"
#include "engine/reflect/TypeRegistry.h"
#include "interactables/HideBedInteractable.h"

NH_REGISTER(KillerMonitorPlayer, "KillerMonitorPlayer")
    .Field("blackboard", &KillerMonitorPlayer::blackboard)
    .Field("OnLighter", &KillerMonitorPlayer::OnLighter)
    .Field("OffLighter", &KillerMonitorPlayer::OffLighter);

void KillerMonitorPlayer::Start() {
    if (!blackboard) blackboard = GetComponent<nh::Blackboard>();
    Subscribe(true);
}

void KillerMonitorPlayer::OnDestroy() { Subscribe(false); }

void KillerMonitorPlayer::Subscribe(bool on) {
    // Makes repeated calls harmless: a second subscribe adds no duplicate handlers, and OnDestroy
    // without an earlier Start removes nothing.
    if (on == subscribed_) return;
    subscribed_ = on;
    if (on) {
        Message::VentEnterExitEvent.Add(this, &KillerMonitorPlayer::updatedVentStatus);
        Message::PoisonGasSetEvent.Add(this, &KillerMonitorPlayer::gasSet);
        Message::PoisonGasToggleEvent.Add(this, &KillerMonitorPlayer::gasToggle);
        Message::CrouchingPlayer.Add(this, &KillerMonitorPlayer::updateCrouch);
        Message::LighterToggleEvent.Add(this, &KillerMonitorPlayer::updateLighter);
        Message::HidingPlayerEvent.Add(this, &KillerMonitorPlayer::underBedEnter);
        Message::HideExitEvent.Add(this, &KillerMonitorPlayer::underBedExit);
    } else {
        // Must match the list above pair for pair; a handler added there but not removed here
        // would still be registered when the component is destroyed.
        Message::VentEnterExitEvent.Remove(this, &KillerMonitorPlayer::updatedVentStatus);
        Message::PoisonGasSetEvent.Remove(this, &KillerMonitorPlayer::gasSet);
        Message::PoisonGasToggleEvent.Remove(this, &KillerMonitorPlayer::gasToggle);
        Message::CrouchingPlayer.Remove(this, &KillerMonitorPlayer::updateCrouch);
        Message::LighterToggleEvent.Remove(this, &KillerMonitorPlayer::updateLighter);
        Message::HidingPlayerEvent.Remove(this, &KillerMonitorPlayer::underBedEnter);
        Message::HideExitEvent.Remove(this, &KillerMonitorPlayer::underBedExit);
    }
}

nh::Blackboard* KillerMonitorPlayer::Board() { return blackboard.Get(); }

void KillerMonitorPlayer::updatedVentStatus(bool inVent) {
    if (nh::Blackboard* board = Board()) board->Set(InVentPlayer, inVent);
}

// The set event is a gas state too: a toggle after it flips what it set.
void KillerMonitorPlayer::gasSet(bool on) {
    gasStatus = on;
    if (nh::Blackboard* board = Board()) board->Set(PoisonGasStatus, on);
}

void KillerMonitorPlayer::gasToggle() {
    // The event has no value, so the new state comes from the field: after gasSet(true) one toggle
    // writes false, the next true. The field flips even without a blackboard, so no toggle is
    // lost.
    gasStatus = !gasStatus;
    if (nh::Blackboard* board = Board()) board->Set(PoisonGasStatus, gasStatus);
}

void KillerMonitorPlayer::updateCrouch(bool crouching) {
    // Only a crouch event writes this, so the graph's own starting value holds until the first one
    // arrives.
    if (nh::Blackboard* board = Board()) board->Set(AttackStoppingDist, crouching ? 1.2f : 1.5f);
}

void KillerMonitorPlayer::updateLighter(bool lit) {
    nh::Blackboard* board = Board();
    if (!board) return;
    board->Set(LighterStatus, lit);
    // Written in the same handler as the status, so a later sight check finds the two in step.
    board->Set(SightLayers, nh::LayerMaskBits{lit ? OnLighter : OffLighter});
}

void KillerMonitorPlayer::underBedEnter(nh::Transform* killerStandPt, nh::Transform* bed) {
    nh::Blackboard* board = Board();
    if (board) board->Set(BedKillerStandPt, nh::Ref<nh::Transform>(killerStandPt));
    isUnderBedCached = true;
    if (board) {
        board->Set(IsUnderBed, true);
        board->Set(HidingPlayer, true);
    }
    // Remembered because the exit event names no bed; underBedExit needs it to reach the bed's
    // HideBedInteractable.
    BedPlayerHidingUnder = bed;
    if (board) board->Set(BedPlayerHidingUnderVar, BedPlayerHidingUnder);
}

void KillerMonitorPlayer::underBedExit() {
    nh::Blackboard* board = Board();
    // With no bed to resolve, the un-hide event is skipped, but the hiding flags below are still
    // cleared.
    if (nh::Transform* bed = BedPlayerHidingUnder.Get()) {
        if (auto* hideBed = bed->GetComponent<OrsolinClone::HideBedInteractable>()) hideBed->OnUnHideEvent.Invoke();
        if (board) board->Set(BedPlayerHidingUnderVar, BedPlayerHidingUnder);
    }
    isUnderBedCached = false;
    if (board) {
        board->Set(IsUnderBed, false);
        board->Set(HidingPlayer, false);
    }
}
