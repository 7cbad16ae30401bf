// Names for the enumerations that later subsystems declare apart (their decl/ headers hold no .cpp),
// so scene and graph data can name their values. The hub is where core already meets them.
#include "player/decl/DamageType.h"
#include "player/decl/PlayerMode.h"

#include "engine/reflect/TypeRegistry.h"

NH_REGISTER_ENUM(DamageType, {"NormalHit", DamageType::NormalHit}, {"FireHit", DamageType::FireHit},
                 {"FinalBattleHit", DamageType::FinalBattleHit});

namespace OrsolinClone {

NH_REGISTER_ENUM_AS(PlayerStatesStates, PlayerMode, "PlayerStates.States", {"Normal", PlayerMode::Normal},
                    {"ItemCutscene", PlayerMode::ItemCutscene}, {"Cutscene", PlayerMode::Cutscene},
                    {"MousePuzzle", PlayerMode::MousePuzzle}, {"Hiding", PlayerMode::Hiding},
                    {"Menu", PlayerMode::Menu}, {"Inventory", PlayerMode::Inventory}, {"Trapped", PlayerMode::Trapped},
                    {"StandFromHiding", PlayerMode::StandFromHiding}, {"Dialogue", PlayerMode::Dialogue},
                    {"ArcadeGame", PlayerMode::ArcadeGame}, {"MouseLook", PlayerMode::MouseLook},
                    {"CantMove", PlayerMode::CantMove}, {"PhotoMode", PlayerMode::PhotoMode},
                    {"Swimming", PlayerMode::Swimming}, {"Ladder", PlayerMode::Ladder},
                    {"AimDownSights", PlayerMode::AimDownSights}, {"GunReload", PlayerMode::GunReload},
                    {"DocumentReader", PlayerMode::DocumentReader}, {"LockPick", PlayerMode::LockPick});

} // namespace OrsolinClone
