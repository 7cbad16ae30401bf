/*
 * Makes the component and its one flag known to the type registry by name.
 */
#include "world/respawn/OffMapController.h"

#include "engine/reflect/TypeRegistry.h"

NH_REGISTER(OffMapController, "OffMapController").Field("disappearIfOffMap", &OffMapController::disappearIfOffMap);
