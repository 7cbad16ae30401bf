/*
 * Registers the component and its one field, `Crouch`, by name.
 */
#include "characters/killer/TauntPt.h"

#include "engine/reflect/TypeRegistry.h"

NH_REGISTER(TauntPt, "TauntPt").Field("Crouch", &TauntPt::Crouch);
