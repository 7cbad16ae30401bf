/*
 * Registers the four shared enums under dotted names and pairs each value with its text. The pairs
 * are written out by hand, so a value added to one of the enums needs its own pair here.
 */
#include "core/tables/Enums.h"

#include "engine/reflect/TypeRegistry.h"

NH_REGISTER_ENUM_AS(EnumsToggle, Enums::Toggle, "Enums.Toggle", {"Stop", Enums::Toggle::Stop},
                    {"Start", Enums::Toggle::Start});
NH_REGISTER_ENUM_AS(EnumsToggleAudio, Enums::ToggleAudio, "Enums.ToggleAudio", {"Stop", Enums::ToggleAudio::Stop},
                    {"Play", Enums::ToggleAudio::Play});
NH_REGISTER_ENUM_AS(EnumsToggleEnable, Enums::ToggleEnable, "Enums.ToggleEnable",
                    {"Disable", Enums::ToggleEnable::Disable}, {"Enable", Enums::ToggleEnable::Enable});
NH_REGISTER_ENUM_AS(EnumsOrder, Enums::Order, "Enums.Order", {"Start", Enums::Order::Start},
                    {"Awake", Enums::Order::Awake}, {"OnEnable", Enums::Order::OnEnable},
                    {"OnDisable", Enums::Order::OnDisable});
