/*
 * Announces a special item to the message hub and then to the scene's own listeners, once per
 * object.
 */
#include "interactables/PickupEventItem.h"

#include "core/hub/Message.h"
#include "engine/reflect/TypeRegistry.h"

namespace OrsolinClone {

NH_REGISTER(PickupSpecialItemSendEvent, "PickupSpecialItemSendEvent")
    .Base<Interactable>()
    .Field("SpecialItemID", &PickupSpecialItemSendEvent::SpecialItemID)
    .Field("OnPickupEvent", &PickupSpecialItemSendEvent::OnPickupEvent);

void PickupSpecialItemSendEvent::Interact() {
    if (collected_) return;
    // Set before the raises, so a listener that calls Interact again returns at once.
    collected_ = true;
    Message::PickUpSpecialItemEvent.Raise(SpecialItemID);
    Message::PickupCollectEvent.Raise(&transform());
    OnPickupEvent.Invoke();
}

} // namespace OrsolinClone
