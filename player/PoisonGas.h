#pragma once

#include "engine/object/Component.h"

namespace OrsolinClone {

// Breathing in gas and under water, declared ahead of its behaviour so the reference hub can hold it.
class PoisonGas : public nh::Component {};

} // namespace OrsolinClone
