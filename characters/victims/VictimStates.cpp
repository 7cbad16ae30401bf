/*
 * Registers both captive enums with the reflection system by name. These names repeat the header's
 * tables, which serve the lookups by name and number, so a new state has to be added to the enum,
 * the table and the registration alike.
 */
#include "characters/victims/VictimStates.h"

#include "engine/reflect/TypeRegistry.h"

NH_REGISTER_ENUM(VictimStates, {"None", VictimStates::None}, {"InCage", VictimStates::InCage},
                 {"Idle", VictimStates::Idle}, {"Follow", VictimStates::Follow},
                 {"MovingToPoint", VictimStates::MovingToPoint}, {"Panic", VictimStates::Panic},
                 {"Dead", VictimStates::Dead}, {"Gone", VictimStates::Gone}, {"Hang", VictimStates::Hang},
                 {"Sacrificed", VictimStates::Sacrificed}, {"Saved", VictimStates::Saved});
// InCage occurs in both enums with different numbers, 0 here and 1 in VictimStates, so a stored
// number means nothing without its enum.
NH_REGISTER_ENUM(VictimDialogueStates, {"InCage", VictimDialogueStates::InCage},
                 {"JustFreed", VictimDialogueStates::JustFreed}, {"Sneaking", VictimDialogueStates::Sneaking},
                 {"MainSafe", VictimDialogueStates::MainSafe}, {"GiveItem", VictimDialogueStates::GiveItem},
                 {"IdleSafe", VictimDialogueStates::IdleSafe}, {"IdleLast", VictimDialogueStates::IdleLast},
                 {"UnlockedEnding", VictimDialogueStates::UnlockedEnding},
                 {"TradeRequest", VictimDialogueStates::TradeRequest},
                 {"TradeSuccess", VictimDialogueStates::TradeSuccess});
