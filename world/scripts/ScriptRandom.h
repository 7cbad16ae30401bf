#pragma once

#include "core/util/MinMaxPair.h"

// The scene scripts draw their waits, offsets and targets from a sequence of their own that follows the
// run's seed: a flickering lamp or a trembling bottle then leaves the shared sequence (the killer's
// choices, the house's random set-up) as it would be without them, and a run still repeats from its seed.
float ScriptRandom(const MinMaxPair& range);
float ScriptRandom(float min, float max);
