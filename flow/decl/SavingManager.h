#pragma once

#include "engine/base/StaticResets.h"

// The save system's shared counters, named ahead of the game flow's save system (SavingManager derives
// from this and keeps them). Read by the player's side at scene start.
struct SavingManagerStatics {
    // 2 after a saved game was chosen from the menu and its scene is loading: the random item placers
    // then leave the items where the save puts them.
    static inline int CheckPoint = 0;
    // Televisions smashed in this run; survives scene loads.
    static inline int destroyedTVs = 0;
    // Play time in seconds, counted in whole seconds; the slot label and "ElapsedTime" read it.
    static inline double playTime = 0;
};
NH_STATIC_RESTORE_IN_HEADER(SavingManagerStatics, Game, SavingManagerStatics::CheckPoint,
                            SavingManagerStatics::destroyedTVs, SavingManagerStatics::playTime);
