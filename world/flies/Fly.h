#pragma once

#include "engine/base/Vector3.h"
#include "engine/object/Component.h"

// One fly of a swarm. It has no per-frame work of its own: its swarm steps it, so a swarm switched
// off leaves its flies hanging where they are.
class Fly : public nh::Component {
public:
    bool debug = false;
    float forwardSpeed = 1;
    float angularSpeed = 1;
    nh::Vector3 targetPosition;

    // One flight step over the frame's time: turn part of the way toward the target (a normalised
    // blend by angularSpeed x dt), then fly forward at forwardSpeed.
    void UpdateMove();
};
