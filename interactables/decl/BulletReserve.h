#pragma once

#include "engine/base/StaticResets.h"

// The revolver's spare rounds: one reserve shared by every revolver, the bullet pick-ups, the inventory's count,
// the save and the debug menu. RevolverInteractable::Bullets names the same count.
struct BulletReserve {
    static inline int Bullets = 0;
};
NH_STATIC_RESTORE_IN_HEADER(BulletReserve, Game, BulletReserve::Bullets);
