/*
 * Turns a player mode into the sets of buttons to show, and the held item and look target into a
 * choice between action and grab. The functions keep no state: each starts from a struct with
 * everything off and switches on what the mode needs, so the caller can apply the result whole and
 * thereby hide the previous mode's sets.
 */
#include "core/input/TouchLayouts.h"

namespace TouchLayouts {

using OrsolinClone::PlayerMode;

EmulationSets EmulationFor(PlayerMode mode) {
    EmulationSets sets;
    switch (mode) {
    case PlayerMode::Cutscene:
    case PlayerMode::Dialogue: sets.Dialogue = true; break;
    case PlayerMode::MousePuzzle:
    case PlayerMode::GunReload: sets.EmptyWithExit = true; break;
    case PlayerMode::Menu:
    case PlayerMode::Inventory:
    case PlayerMode::DocumentReader: sets.Empty = true; break;
    case PlayerMode::PhotoMode: sets.Photo = true; break;
    case PlayerMode::LockPick:
        sets.StaticOverlay = true;
        sets.RightStick = true;
        break;
    // Modes not named above, such as Normal, Swimming and ArcadeGame, share the general overlay.
    default: sets.StaticOverlay = true; break;
    }
    return sets;
}

VhsSets VhsFor(PlayerMode mode) {
    VhsSets sets;
    switch (mode) {
    case PlayerMode::Normal:
    case PlayerMode::Hiding:
    case PlayerMode::CantMove:
    case PlayerMode::Swimming:
    case PlayerMode::Ladder:
    case PlayerMode::AimDownSights:
        sets.Gameplay = true;
        sets.canJump = Jump::Allowed;
        sets.setsAscend = true;
        // Written for all six gameplay modes, so stepping from Ladder to Normal hides the button
        // again.
        sets.Ascend = mode == PlayerMode::Swimming || mode == PlayerMode::Ladder;
        break;
    case PlayerMode::Cutscene:
    case PlayerMode::Dialogue:
        sets.VHSDialogue = true;
        sets.canJump = Jump::Refused;
        sets.dialogue = true;
        break;
    case PlayerMode::MousePuzzle:
    case PlayerMode::GunReload: sets.VHSEmptyWithExit = true; break;
    case PlayerMode::Menu:
    case PlayerMode::Inventory:
    case PlayerMode::DocumentReader:
        sets.Empty = true;
        sets.canJump = Jump::Refused;
        break;
    case PlayerMode::ArcadeGame: sets.Arcade = true; break;
    case PlayerMode::PhotoMode:
        sets.VHSPhoto = true;
        sets.photo = true;
        break;
    case PlayerMode::LockPick: sets.Puzzle = true; break;
    // There is no default: a mode missing from this switch would return keep as false and every
    // set off, which hides them all.
    case PlayerMode::ItemCutscene:
    case PlayerMode::Trapped:
    case PlayerMode::StandFromHiding:
    case PlayerMode::MouseLook: sets.keep = true; break;
    }
    return sets;
}

ActionButtons ActionButtonsFor(bool heldItemUsableSelf, bool hasTarget, bool targetMovable, bool grab) {
    // The order matters: a usable held item wins even over a movable target with grab on.
    if (heldItemUsableSelf) return {true, false};
    if (!hasTarget) return {!grab, grab};
    if (targetMovable || grab) return {false, true};
    return {true, false};
}

} // namespace TouchLayouts
