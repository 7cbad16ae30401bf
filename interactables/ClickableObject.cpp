#include "interactables/ClickableObject.h"

#include "engine/reflect/TypeRegistry.h"

namespace OrsolinClone {

NH_REGISTER(ClickableObject, "ClickableObject");

} // namespace OrsolinClone
