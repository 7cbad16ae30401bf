#pragma once

#include "player/decl/PlayerMode.h"

// What the input code of core needs of the player. The player's parts are built after core, so they
// implement these small interfaces and core finds them on the player's objects with GetComponent.
// A part that is not there (a scene without a player, a player built without an inventory) reads as
// absent and the input code skips what needs it.

// The mode machine (PlayerStates implements it).
class InputPlayerMode {
public:
    virtual ~InputPlayerMode() = default;
    virtual OrsolinClone::PlayerMode CurrentMode() const = 0;
};

// The first-person body (FirstPersonController implements it).
class InputPlayerBody {
public:
    virtual ~InputPlayerBody() = default;
    // The player may look with the mouse (FirstPersonController.canMouseLook).
    virtual bool MouseLookAllowed() const = 0;
    // The body is crouching now (FirstPersonController.isCrouching).
    virtual bool BodyCrouching() const = 0;
    // The jump request of this frame (FirstPersonController.jumpInput): read, then set by a double tap.
    virtual bool JumpRequested() const = 0;
    virtual void RequestJump() = 0;
};

// The held item (Inventory implements it).
class InputPlayerHands {
public:
    virtual ~InputPlayerHands() = default;
    // Inventory.EquippedItem is set.
    virtual bool HasEquippedItem() const = 0;
    // The equipped item can be used by itself (ItemInteractable.isUsableSelf); false with empty hands.
    virtual bool EquippedItemUsableSelf() const = 0;
};

// The look-at target (InteractionSystem implements it).
class InputPlayerLook {
public:
    virtual ~InputPlayerLook() = default;
    // InteractionSystem.currentlyLookingAt is set.
    virtual bool HasLookTarget() const = 0;
    // The target is a movable object the player drags (InteractionSystem.isMoveInteractable).
    virtual bool LookTargetMovable() const = 0;
};
