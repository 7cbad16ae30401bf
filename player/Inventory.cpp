#include "player/Inventory.h"

#include "engine/reflect/TypeRegistry.h"

namespace OrsolinClone {

// What scene data sets today; the inventory's own fields and operations join as it is completed.
NH_REGISTER(Inventory, "Inventory")
    .Field("inventoryCanvas", &Inventory::inventoryCanvas)
    .Field("capacity", &Inventory::capacity);

} // namespace OrsolinClone
