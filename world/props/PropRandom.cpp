/*
 * Hands out one lazily built generator shared by all callers.
 */
#include "world/props/PropRandom.h"

nh::RandomGenerator& PropRandom() {
    static nh::RandomStream stream(0x70726f70u);
    return stream.generator();
}
