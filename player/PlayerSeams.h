#pragma once

namespace nh {
class Collider;
}

// What the player needs of parts built after it. The later parts implement these small interfaces; the
// player finds them through its references (pReferences, the inventory's fields, set in scene data) or on its
// own objects with GetComponent. A part that is not there reads as absent and what needs it is skipped.

// The stare at cursed televisions (the world's PlayerTVLook implements it). The look ray passes it the collider
// it hits every pass, or none.
class PlayerTelevisionStare {
public:
    virtual ~PlayerTelevisionStare() = default;
    virtual void CheckIfLookingAtTV(nh::Collider* collider) = 0;
};

// The captives following the player (the characters' FollowerSystem implements it). With no followers the
// player's hiding and death have nobody to tell.
class PlayerFollowers {
public:
    virtual ~PlayerFollowers() = default;
    virtual void EveryoneStopFollowing() = 0;
    virtual void EveryonePanic() = 0;
};

// The stealth-meter display, as far as the inventory needs it (the game flow's MetersStealth implements it):
// whether the light meter is owned, and dropping it when the items go to the chest.
class InventoryStealthMeter {
public:
    virtual ~InventoryStealthMeter() = default;
    virtual bool HasLightMeter() const = 0;
    // The gauge is hidden and the light meter no longer owned.
    virtual void DropLightMeter() = 0;
};
