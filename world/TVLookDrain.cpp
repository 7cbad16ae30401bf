/*
 * Registers the marker component under its name; no behaviour is added.
 */
#include "world/TVLookDrain.h"

#include "engine/reflect/TypeRegistry.h"

NH_REGISTER(TVLookDrain, "TVLookDrain");
