#pragma once

#include "engine/base/StaticResets.h"

struct GlobalData {
    // The time scale to return to after a pause or a debug change; the survival stats lower it while
    // the player is exhausted.
    static inline float DefaultTimeScale = 1.0f;
};
NH_STATIC_RESTORE_IN_HEADER(GlobalData, Game, GlobalData::DefaultTimeScale);
