#pragma once

#include <vector>

#include "characters/decl/SightDetectable.h"

namespace nh {
class Transform;
}

// What the dog reads of the scene's captives. The victim creator offers it (the dog finds it among the
// scene's components when it needs it); without one the dog hunts the player alone.
class ActiveVictimList {
public:
    struct Victim {
        nh::Transform* transform = nullptr;
        Detectable::SightDetectable* sightDetectable = nullptr; // may be empty
        float health = 0;
    };

    virtual ~ActiveVictimList() = default;
    // The victims out of their cages, in the creator's active-list order (a victim may appear twice).
    virtual std::vector<Victim> ActiveVictims() const = 0;
    // Every victim of the scene, caged, free, dead or rescued.
    virtual std::vector<Victim> AllVictims() const = 0;
};
