/*
 * Gives each message type a text name in the type registry, so that its values can be found by
 * name.
 */
#include "core/util/EditorAttributes.h"

#include "engine/reflect/TypeRegistry.h"

NH_REGISTER_ENUM_AS(HelpBoxMessageType, HelpBoxAttribute::MessageType, "HelpBoxAttribute.MessageType",
                    {"None", HelpBoxAttribute::MessageType::None}, {"Info", HelpBoxAttribute::MessageType::Info},
                    {"Warning", HelpBoxAttribute::MessageType::Warning},
                    {"Error", HelpBoxAttribute::MessageType::Error});
