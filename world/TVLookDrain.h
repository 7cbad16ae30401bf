#pragma once

#include "engine/object/Component.h"

// Marks a cursed screen in scene data. The stare goes by the screen's tag ("TVDrain" or "TVDrainPortal")
// alone; nothing reads this marker.
class TVLookDrain : public nh::Component {};
