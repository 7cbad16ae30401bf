#pragma once

// The lock picks the player carries, declared ahead of the lock picking: the inventory screen shows
// the count.
struct LockpickItem {
    static inline int lockpickCount = 0;
};
