#pragma once

#include "engine/object/Component.h"

// Spins its object every frame. Declared ahead of its behaviour so that performance mode can switch
// it off; disabling it stops the spin.
class Rotate : public nh::Component {};
