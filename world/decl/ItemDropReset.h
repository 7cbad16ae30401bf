#pragma once

#include "engine/object/Component.h"

// An item respawn volume: items that enter it are dropped back into place (ForceTweenDrop).
// Declared ahead of its behaviour.
class ItemDropReset : public nh::Component {};
