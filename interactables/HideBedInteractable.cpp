/*
 * Offers a bed as a hiding place until it is flipped. Interact announces the hiding through
 * messages that carry the bed's marker transforms, while FlipBed answers a broadcast, waits out
 * its delay and lets Flip do the turning. The shared state is `flipped`, which, once set, blocks
 * Interact and keeps the prompt empty.
 */
#include "interactables/HideBedInteractable.h"

#include "core/hub/Message.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/object/GameObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Scheduler.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"

namespace OrsolinClone {

NH_REGISTER(HideBedInteractable, "HideBedInteractable")
    .Base<Interactable>()
    .Field("hidePt", &HideBedInteractable::hidePt)
    .Field("exitPt", &HideBedInteractable::exitPt)
    .Field("killerPt", &HideBedInteractable::killerPt)
    .Field("pivotMine", &HideBedInteractable::pivotMine)
    .Field("bedFlipGoal", &HideBedInteractable::bedFlipGoal)
    .Field("headHeight", &HideBedInteractable::headHeight)
    .Field("flipped", &HideBedInteractable::flipped)
    .Field("flipEase", &HideBedInteractable::flipEase)
    .Field("onFlipEvent", &HideBedInteractable::onFlipEvent)
    .Field("OnHideEvent", &HideBedInteractable::OnHideEvent)
    .Field("OnUnHideEvent", &HideBedInteractable::OnUnHideEvent);

void HideBedInteractable::OnEnable() { Message::FlipBedEvent.Add(this, &HideBedInteractable::FlipBed); }

void HideBedInteractable::OnDisable() { Message::FlipBedEvent.Remove(this, &HideBedInteractable::FlipBed); }

void HideBedInteractable::UpdateTranslation() {
    // Without this test a change of language would bring back the prompt that Flip cleared.
    if (flipped) {
        InteractionString.clear();
        return;
    }
    Interactable::UpdateTranslation();
}

void HideBedInteractable::Interact() {
    if (flipped) return;
    Message::HideEnterEvent.Raise(hidePt.Get(), exitPt.Get(), headHeight);
    // With nobody listening for the hiding player, the bed's own hide event stays silent too,
    // though HideEnterEvent has already gone out.
    if (!Message::HidingPlayerEvent.HasHandlers()) return;
    Message::HidingPlayerEvent.Raise(killerPt.Get(), &transform());
    OnHideEvent.Invoke();
}

void HideBedInteractable::FlipBed(nh::Transform* bed, float delay, float duration) {
    if (bed != &transform()) return;
    nh::Ref<HideBedInteractable> self(this);
    // `flipped` is set when the delay is over, not when the message arrives, so the bed can still
    // be used in the meantime.
    nh::Scheduler::CallDelayed(delay, [self, duration] {
        if (HideBedInteractable* flippedBed = self.Get()) flippedBed->Flip(duration);
    });
}

void HideBedInteractable::Flip(float duration) {
    onFlipEvent.Invoke();
    if (nh::NavMeshObstacle* obstacle = GetComponent<nh::NavMeshObstacle>()) obstacle->SetEnabled(false);
    // Set before the pivot and goal are checked, so a bed that lacks either one does not turn but
    // still stops hiding the player.
    flipped = true;
    InteractionString.clear();
    nh::Transform* pivot = pivotMine.Get();
    nh::Transform* goal = bedFlipGoal.Get();
    if (!pivot || !goal) return;
    nh::TweenRotateQuaternion(*pivot, goal->rotation(), duration).SetEase(flipEase);
    nh::TweenMove(*pivot, goal->position(), duration).SetEase(flipEase);
}

} // namespace OrsolinClone
