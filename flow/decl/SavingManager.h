#pragma once

// The save system's shared counters, declared ahead of the game flow (the save system's component
// completes the class with saving and loading). Read by the player's side at scene start.
struct SavingManager {
    // 2 after a saved game was chosen from the menu and its scene is loading: the random item placers
    // then leave the items where the save puts them.
    static inline int CheckPoint = 0;
    // Televisions smashed in this run; survives scene loads.
    static inline int destroyedTVs = 0;
};
