#pragma once

#include "engine/object/Component.h"

// A marker with no behaviour: scene files that carry it load, and it does nothing.
class RemoveComponent : public nh::Component {};
