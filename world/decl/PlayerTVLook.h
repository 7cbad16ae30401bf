#pragma once

#include "engine/object/Component.h"

namespace nh {
class Collider;
}

// The player's stare at cursed televisions (may be absent from the player). Declared ahead of its
// behaviour: the stare drains into the screen blood (BleedBehavior::BloodAmount) and ends in the
// graph events "TVDeath" or "MonsterWorldTeleport".
class PlayerTVLook : public nh::Component {
public:
    float rate = 0.025f;
    float lookMax = 1.0f;
    float lookAmount = 0.0f;

    // Called by the look ray each frame with the collider it hits.
    void CheckIfLookingAtTV(nh::Collider* collider);
    void DrainLook();
    void DrainLookPortal();
};
