#pragma once

namespace OrsolinClone {

// The player's modes, spelled PlayerStates::States in the player's own code. Declared apart from the mode
// machine so that the event hub and the input layers can name a mode without depending on the player.
enum class PlayerMode {
    Normal = 0,
    ItemCutscene = 1,
    Cutscene = 2,
    MousePuzzle = 3,
    Hiding = 4,
    Menu = 5,
    Inventory = 6,
    Trapped = 7,
    StandFromHiding = 8,
    Dialogue = 9,
    ArcadeGame = 10,
    MouseLook = 11,
    CantMove = 12,
    PhotoMode = 13,
    Swimming = 14,
    Ladder = 15,
    AimDownSights = 16,
    GunReload = 17,
    DocumentReader = 18,
    LockPick = 19,
};

} // namespace OrsolinClone
