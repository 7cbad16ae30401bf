/*
 * Taking the light meter raises two messages, the gauge first and then the collection with this
 * object's transform.
 */
#include "interactables/LightmeterPickup.h"

#include "core/hub/Message.h"
#include "engine/reflect/TypeRegistry.h"

NH_REGISTER(LightmeterPickup, "LightmeterPickup").Base<OrsolinClone::Interactable>();

void LightmeterPickup::Interact() {
    Message::PickupLightmeterEvent.Raise();
    Message::PickupCollectEvent.Raise(&transform());
}
