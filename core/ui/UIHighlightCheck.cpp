/*
 * Makes the component and its flag known to the type registry by name.
 */
#include "core/ui/UIHighlightCheck.h"

#include "engine/reflect/TypeRegistry.h"

NH_REGISTER(UIHighlightCheck, "UIHighlightCheck").Field("isHighlighted", &UIHighlightCheck::isHighlighted);
