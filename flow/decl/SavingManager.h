#pragma once

#include "engine/base/StaticResets.h"

// The save system's shared counters, named ahead of the game flow's save system, which keeps them.
// Read by the player's side at scene start.
struct SavingManager {
    // 2 after a saved game was chosen from the menu and its scene is loading: the random item placers
    // then leave the items where the save puts them.
    static inline int CheckPoint = 0;
    // Televisions smashed in this run; survives scene loads.
    static inline int destroyedTVs = 0;
};
NH_STATIC_RESTORE_IN_HEADER(SavingManager, Game, SavingManager::CheckPoint, SavingManager::destroyedTVs);
