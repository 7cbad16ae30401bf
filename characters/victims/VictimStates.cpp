#include "characters/victims/VictimStates.h"

#include "engine/reflect/TypeRegistry.h"

NH_REGISTER_ENUM(VictimDialogueStates, {"InCage", VictimDialogueStates::InCage},
                 {"JustFreed", VictimDialogueStates::JustFreed}, {"Sneaking", VictimDialogueStates::Sneaking},
                 {"MainSafe", VictimDialogueStates::MainSafe}, {"GiveItem", VictimDialogueStates::GiveItem},
                 {"IdleSafe", VictimDialogueStates::IdleSafe}, {"IdleLast", VictimDialogueStates::IdleLast},
                 {"UnlockedEnding", VictimDialogueStates::UnlockedEnding},
                 {"TradeRequest", VictimDialogueStates::TradeRequest},
                 {"TradeSuccess", VictimDialogueStates::TradeSuccess});
