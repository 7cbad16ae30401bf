#pragma once

#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "player/PlayerSeams.h"

namespace nh {
class Collider;
class GraphOwner;
} // namespace nh

namespace OrsolinClone {
class PlayerStates;
}

// The player's stare at cursed televisions (may be absent from the player). The stare drains into the
// screen blood (BleedBehavior::BloodAmount) and ends in the graph events "TVDeath" or
// "MonsterWorldTeleport". The player's look ray reaches it as its PlayerTelevisionStare.
class PlayerTVLook : public nh::Component, public PlayerTelevisionStare {
public:
    float rate = 0.025f; // per second of looking; the fall is twice this
    float lookMax = 1.0f;
    float lookAmount = 0.0f;
    nh::Ref<nh::GraphOwner> deathFSM;            // receives "TVDeath"
    nh::Ref<nh::GraphOwner> monsterWorldFSM;     // receives "MonsterWorldTeleport"
    nh::Ref<OrsolinClone::PlayerStates> pStates; // the player's mode machine; may be empty

    // Called by the look ray each frame with the collider it hits: a screen tagged "TVDrain" or
    // "TVDrainPortal" drains, any other collider lets a positive amount fall.
    void CheckIfLookingAtTV(nh::Collider* collider) override;
    // Unless the player is in a cut-scene, the amount grows by rate per second of scaled time and
    // shows as screen blood; at lookMax the graph event goes out and the amount starts again at 0.
    void DrainLook();
    void DrainLookPortal();
};
