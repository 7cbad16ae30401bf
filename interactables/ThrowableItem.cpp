/*
 * Turns using a held item into a hard, loud throw along the view, and runs a routine that switches
 * the item off if it falls too far. Equip makes impacts quiet and Use makes them loud again just
 * before the throw.
 */
#include "interactables/ThrowableItem.h"

#include "core/audio/AudioSourceRandom.h"
#include "core/hub/Message.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/time/Scheduler.h"
#include "interactables/InteractableSeams.h"
#include "player/pReferences.h"

namespace OrsolinClone {

NH_REGISTER(ThrowableItem, "ThrowableItem")
    .Base<ItemInteractable>()
    .Field("throwForceNow", &ThrowableItem::throwForceNow)
    .Field("alertRange", &ThrowableItem::alertRange)
    .Field("impact", &ThrowableItem::impact);

void ThrowableItem::Awake() {
    ItemInteractable::Awake();
    if (!impact) impact = gameObject().GetComponent<ItemImpactSound>();
}

void ThrowableItem::OnEnable() {
    ItemInteractable::OnEnable();
    // Ends a guard left from an earlier enable, so repeated enabling does not stack routines.
    if (nh::Scheduler::IsRunning(fallGuard_)) nh::Scheduler::Kill(fallGuard_);
    fallGuard_ = nh::Scheduler::RunLinked(FallGuard(), gameObject(), nh::Segment::Update, FallGuardTag);
}

nh::Routine ThrowableItem::FallGuard() {
    for (;;) {
        if (transform().position().y < FallLimit) {
            gameObject().SetActive(false);
            co_return;
        }
        co_await nh::WaitSeconds(FallCheckSeconds);
    }
}

void ThrowableItem::SetImpactVolume(float min, float max) {
    if (ItemImpactSound* sound = impact.Get()) sound->SetImpactVolume(min, max);
}

void ThrowableItem::Equip() {
    ItemInteractable::Equip();
    SetImpactVolume(QuietMin, QuietMax);
}

void ThrowableItem::Use() {
    nh::Camera* camera = nh::Camera::main();
    // Without a main camera, the item's own position and forward direction aim the throw.
    const nh::Transform& view = camera ? camera->transform() : transform();
    if (!CanDropItem(view.position(), view.forward())) {
        pReferences::InvalidX.Raise();
        return;
    }
    ItemInteractable::Use();
    // Force, noise radius and volume are set before Throw, so they are in place when the flight
    // starts.
    throwForce = throwForceNow;
    if (ItemImpactSound* sound = impact.Get()) sound->SetImpactAlertRange(alertRange);
    SetImpactVolume(1, 1);
    Throw(view.forward());
    Message::ClearHoldingItemPlayerEvent.Raise();
}

} // namespace OrsolinClone
