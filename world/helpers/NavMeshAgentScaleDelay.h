#pragma once

#include "engine/object/Component.h"

// Shrinks the navigation footprint of the agent on this object to almost nothing, ShrinkDelay seconds
// (scaled) after start: an agent that must pass where a full-sized one would be stopped.
class NavMeshAgentScaleDelay : public nh::Component {
public:
    static constexpr float ShrinkDelay = 1.0f;
    static constexpr float ShrunkRadius = 0.01f;
    static constexpr float ShrunkHeight = 0.0001f;

protected:
    void Start() override;
};
