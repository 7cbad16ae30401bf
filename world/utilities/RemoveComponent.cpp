/*
 * Registers the type by name, with no fields to load.
 */
#include "world/utilities/RemoveComponent.h"

#include "engine/reflect/TypeRegistry.h"

NH_REGISTER(RemoveComponent, "RemoveComponent");
