/*
 * Registers the marker type by name, with no fields or operations.
 */
#include "world/respawn/RigidbodyOrigin.h"

#include "engine/reflect/TypeRegistry.h"

NH_REGISTER(RigidbodyOrigin, "RigidbodyOrigin");
