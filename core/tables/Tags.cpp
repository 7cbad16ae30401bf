/*
 * Registers the tag enum with texts that repeat Tags::TypeNames, and lists the three rewritable
 * map names for static restore, since the remaining members are constants.
 */
#include "core/tables/Tags.h"

#include "engine/base/StaticResets.h"
#include "engine/reflect/TypeRegistry.h"

NH_STATIC_RESTORE(TagsMaps, Session, Tags::DefaultMaps, Tags::PhotoModeMaps, Tags::MenuMaps);

NH_REGISTER_ENUM_AS(TagsType, Tags::Type, "Tags.Type", {"Player", Tags::Type::Player}, {"Enemy", Tags::Type::Enemy},
                    {"Agent", Tags::Type::Agent}, {"Pushable", Tags::Type::Pushable},
                    {"DoorPush", Tags::Type::DoorPush}, {"Corpse", Tags::Type::Corpse},
                    {"Scenario", Tags::Type::Scenario});
