/*
 * Registers the routing states; the texts repeat those InputNames::Name returns and are kept equal
 * by hand.
 */
#include "core/tables/InputNames.h"

#include "engine/reflect/TypeRegistry.h"

NH_REGISTER_ENUM_AS(InputNamesMaps, InputNames::Maps, "InputNames.Maps", {"Default", InputNames::Maps::Default},
                    {"Ui", InputNames::Maps::Ui}, {"Off", InputNames::Maps::Off},
                    {"Dialogue", InputNames::Maps::Dialogue}, {"Document", InputNames::Maps::Document});
