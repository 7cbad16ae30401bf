#pragma once

#include "engine/object/Component.h"

// A place the killer taunts the player from; the taunt picks copy `Crouch` into the killer's blackboard.
class TauntPt : public nh::Component {
public:
    bool Crouch = false; // the killer taunts crouching here
};
