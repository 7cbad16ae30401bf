#pragma once

#include "engine/object/Component.h"

// Marks the object that stands for a rigid body's origin in scene data; it has no behaviour.
class RigidbodyOrigin : public nh::Component {};
