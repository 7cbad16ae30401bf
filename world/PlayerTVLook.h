#pragma once

#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "player/PlayerSeams.h"

namespace nh {
class AudioSource;
class Collider;
class GraphOwner;
} // namespace nh

namespace OrsolinClone {
class PlayerStates;
}

// The player's stare at cursed televisions (may be absent from the player). While the look ray rests on a
// screen tagged "TVDrain" or "TVDrainPortal" the look amount grows, shows as screen blood
// (BleedBehavior::BloodAmount) and as the tone's volume; at lookMax it ends in the graph event "TVDeath"
// (with the "WTX" achievement) or "MonsterWorldTeleport" and starts again at 0. Looking at anything else lets
// it fall at twice the rate. The player's look ray reaches it as its PlayerTelevisionStare.
class PlayerTVLook : public nh::Component, public PlayerTelevisionStare {
public:
    float lookMax = 1.0f;
    float rate = 0.025f;                         // per second of looking; the fall is twice this
    nh::Ref<nh::GraphOwner> deathFSM;            // receives "TVDeath"
    nh::Ref<nh::AudioSource> audioTone;          // its volume is the look amount
    nh::Ref<OrsolinClone::PlayerStates> pStates; // the player's mode machine; may be empty
    nh::Ref<nh::GraphOwner> monsterWorldFSM;     // receives "MonsterWorldTeleport"
    float lookAmount = 0.0f;

    // Called by the look ray each frame with the collider it hits. A cursed screen drains, any other collider
    // lets a positive amount fall; with no collider (the ray hit nothing) the amount and the tone stay.
    void CheckIfLookingAtTV(nh::Collider* collider) override;
    // Unless the player is in a cut-scene, the amount grows by rate per second of scaled time and
    // shows as screen blood; at lookMax the graph event goes out and the amount starts again at 0.
    void DrainLook();
    void DrainLookPortal();
    // One step of the fall without a screen to look at.
    void NotLooking();
    // Back to no stare and a silent tone.
    void Setup();

protected:
    void Start() override;

private:
    void FollowTone();
};
