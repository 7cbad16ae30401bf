#pragma once

#include "engine/object/Component.h"

// Circles the world's vertical axis through the origin at `AngularSpeed` degrees a second and keeps to
// the ground: after each step it drops onto whatever a ray straight down from 1 m above it meets.
class SimpleMove : public nh::Component {
public:
    float AngularSpeed = 1.0f;

protected:
    void Update() override;
};
