#pragma once

#include "interactables/Destructable.h"

// A cursed television: smashing it stops its picture and sound and counts towards "DeathToWTX"
// (unlocked once more than 28 have been smashed in a run). Only a hit that really destroys it counts:
// a censored or already-broken set, or a hit too weak to break it, leaves the count alone.
class TelevisionSmash : public Destructable {
public:
    nh::Ref<nh::AudioSource> tvAudio;

    void Damage(nh::Collider* hit, float damage, nh::Vector3 hitPoint) override;

protected:
    void Start() override;
};
