#pragma once

#include "engine/object/Component.h"

namespace OrsolinClone {

// The player's mode machine. Declared ahead of its behaviour so that the event hub and the input
// layers can name the modes; the machine itself is filled in with the player.
class PlayerStates : public nh::Component {
public:
    enum class States {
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
};

} // namespace OrsolinClone
