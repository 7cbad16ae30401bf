#include "interactables/LightmeterPickup.h"

#include "core/hub/Message.h"
#include "engine/reflect/TypeRegistry.h"

NH_REGISTER(LightmeterPickup, "LightmeterPickup").Base<OrsolinClone::Interactable>();

void LightmeterPickup::Interact() {
    if (Message::PickupLightmeterEvent.HasHandlers()) Message::PickupLightmeterEvent.Raise();
    if (Message::PickupCollectEvent.HasHandlers()) Message::PickupCollectEvent.Raise(&transform());
}
