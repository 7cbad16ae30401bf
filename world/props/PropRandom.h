#pragma once

#include "engine/base/Random.h"

// The random numbers of cosmetic props (a flash's yaw, a decal's offset) come from a sequence of their own that
// follows the run's seed, so that how many flashes and decals a run shows never shifts the seeded sequence its
// gameplay draws from.
nh::RandomGenerator& PropRandom();
