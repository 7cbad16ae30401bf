#pragma once

#include "player/decl/PlayerMode.h"

// The touch overlay's per-mode tables and its action and grab rule, apart from the overlay so that
// they can be read (and tested) as tables.
namespace TouchLayouts {

// The emulation layout's button sets for a mode.
struct EmulationSets {
    bool Dialogue = false;
    bool StaticOverlay = false;
    bool Empty = false;
    bool EmptyWithExit = false;
    bool Photo = false;
    bool RightStick = false;
};
EmulationSets EmulationFor(OrsolinClone::PlayerMode mode);

enum class Jump { Unchanged, Allowed, Refused };

// The VHS layout's button sets for a mode. `keep`: the mode leaves every set, the jump and the ascend
// button as they were.
struct VhsSets {
    bool keep = false;
    bool Gameplay = false;
    bool VHSDialogue = false;
    bool Puzzle = false;
    bool Empty = false;
    bool Arcade = false;
    bool VHSPhoto = false;
    bool VHSEmptyWithExit = false;
    Jump canJump = Jump::Unchanged;
    bool setsAscend = false; // only the gameplay modes touch the ascend button
    bool Ascend = false;
    bool dialogue = false; // the overlay is in dialogue mode
    bool photo = false;    // the overlay is in photo mode
};
VhsSets VhsFor(OrsolinClone::PlayerMode mode);

struct ActionButtons {
    bool action = false;
    bool grab = false;
};
// Which of the action and grab buttons shows: a self-usable item in hand always acts; with nothing
// targeted the grab toggle decides; a movable target (or the grab toggle) grabs; anything else acts.
ActionButtons ActionButtonsFor(bool heldItemUsableSelf, bool hasTarget, bool targetMovable, bool grab);

} // namespace TouchLayouts
