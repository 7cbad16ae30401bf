#pragma once

#include "engine/base/StaticResets.h"

// The lock picks the player carries: one count for the pick-ups and the lock picking (which name it as
// OrsolinClone::LockpickItem::lockpickCount), the inventory ring and the debug menu.
struct LockpickItem {
    static inline int lockpickCount = 0;
};
NH_STATIC_RESTORE_IN_HEADER(LockpickItem, Game, LockpickItem::lockpickCount);
