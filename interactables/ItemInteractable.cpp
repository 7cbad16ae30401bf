#include "interactables/decl/ItemInteractable.h"

#include "engine/reflect/TypeRegistry.h"

namespace OrsolinClone {

// What scene data sets today, so that state requirements can name an item; the carryable item's own
// fields and operations join as it is completed.
NH_REGISTER(ItemInteractable, "ItemInteractable")
    .Base<Interactable>()
    .Field("isUsableSelf", &ItemInteractable::isUsableSelf)
    .Field("IgnoreUsable", &ItemInteractable::IgnoreUsable)
    .Field("UseString", &ItemInteractable::UseString)
    .Field("originalInteractionString", &ItemInteractable::originalInteractionString);

} // namespace OrsolinClone
