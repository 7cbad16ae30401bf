/*
 * Serves both overloads from one stream, built at the first call and then kept, so callers share
 * one sequence.
 */
#include "world/scripts/ScriptRandom.h"

#include "engine/base/Random.h"

namespace {

nh::RandomGenerator& Generator() {
    static nh::RandomStream stream(0x53435249u);
    return stream.generator();
}

} // namespace

float ScriptRandom(const MinMaxPair& range) { return Generator().Range(range.Min, range.Max); }

float ScriptRandom(float min, float max) { return Generator().Range(min, max); }
