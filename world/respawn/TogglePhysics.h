#pragma once

#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace nh {
class Rigidbody;
}

// Lets scene events switch a rigid body between free fall (true) and fixed in place (false).
class TogglePhysics : public nh::Component {
public:
    nh::Ref<nh::Rigidbody> rb;

    void ToggleRigidbody(bool value);
};
