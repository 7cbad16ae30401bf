/*
 * Keeps a light level for an object and, where there is a character controller, hands it to the
 * held item. Start caches the neighbouring components and sets up two drivers: a scheduled
 * PlayerStep and a routine that calls RebuildIllumination once after every NextFrame. Enabling and
 * disabling act on the routine alone, through rebuild_ and started_.
 */
#include "characters/SightDetectable.h"

#include "core/hub/Message.h"
#include "core/toolkit/TickUtil.h"
#include "engine/physics/CharacterController.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Routine.h"
#include "engine/time/Scheduler.h"
#include "interactables/ItemInteractable.h"
#include "player/Inventory.h"
#include "player/PlayerStates.h"

namespace Detectable {

NH_REGISTER(SightDetectable, "SightDetectable")
    .Field("Illumination", &SightDetectable::Illumination)
    .Field("SightColliders", &SightDetectable::SightColliders)
    .Field("canScanIllumination", &SightDetectable::canScanIllumination)
    .Field("illuminationScanRate", &SightDetectable::illuminationScanRate)
    .Field("IlluminationCurve", &SightDetectable::IlluminationCurve)
    .Field("DisableItemLight", &SightDetectable::DisableItemLight);

namespace {

nh::Routine RebuildEveryFrame(SightDetectable& detectable) {
    while (true) {
        co_await nh::NextFrame();
        detectable.RebuildIllumination();
    }
}

} // namespace

// A lamp right at the target gives a full share, one at its range none.
SightDetectable::SightDetectable() : IlluminationCurve(nh::AnimationCurve::Smooth({{0.0f, 1.0f}, {1.0f, 0.0f}})) {}

void SightDetectable::RebuildIllumination() {
    // Reset even when scanning is off or nobody handles the event, so the level then reads 0
    // instead of a stale sum.
    Illumination = 0;
    if (canScanIllumination && Message::Detectable::IlluminationScanEvent.HasHandlers())
        Message::Detectable::IlluminationScanEvent.Raise(this);
}

// Before Start has run this does nothing, because Start launches the first loop itself; testing
// rebuild_ prevents a second loop beside a live one.
void SightDetectable::OnEnable() {
    // The loop dies with the object's deactivation; coming back starts it again.
    if (started_ && !rebuild_) rebuild_ = StartRoutine(RebuildEveryFrame(*this));
}

void SightDetectable::OnDisable() {
    StopRoutine(rebuild_);
    // OnEnable starts a loop only while this handle is empty, so stopping the routine alone would
    // not be enough.
    rebuild_ = {};
}

void SightDetectable::Start() {
    controller_ = GetComponent<nh::CharacterController>();
    inventory_ = GetComponent<OrsolinClone::Inventory>();
    playerStates_ = GetComponent<OrsolinClone::PlayerStates>();
    started_ = true;
    nh::Scheduler::Run(TickUtil::Update([this] { PlayerStep(); }, *this), "SightDetectable");
    rebuild_ = StartRoutine(RebuildEveryFrame(*this));
}

void SightDetectable::PlayerStep() {
    const nh::CharacterController* controller = controller_.Get();
    if (!controller) return;
    // Moved before the inventory checks, so the sight point follows the capsule with empty hands
    // too.
    if (!SightColliders.empty())
        if (nh::Transform* body = SightColliders.front().Get()) body->SetLocalPosition(controller->center());
    OrsolinClone::Inventory* inventory = inventory_.Get();
    OrsolinClone::ItemInteractable* item = inventory ? inventory->EquippedItem.Get() : nullptr;
    if (!item) return;
    if (const OrsolinClone::PlayerStates* states = playerStates_.Get();
        states && states->StateCheck() == OrsolinClone::PlayerStates::States::Inventory)
        return; // the carousel shows the item as it was
    item->ColorLerpIllumination(DisableItemLight ? 0.5f : Illumination);
}

} // namespace Detectable
