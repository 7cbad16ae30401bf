#pragma once

#include "engine/base/Random.h"
#include "engine/object/World.h"

// The random numbers of cosmetic props (a flash's yaw, a decal's offset) come from a generator of the world's
// own, so that how many flashes and decals a run shows never shifts the seeded sequence its gameplay draws from.
class PropRandom : public nh::WorldService {
public:
    static constexpr uint32_t Seed = 0x70726f70;
    static nh::RandomGenerator& Of(nh::World& world) { return world.Service<PropRandom>().generator; }

    explicit PropRandom(nh::World&) {}

    nh::RandomGenerator generator{Seed};
};
