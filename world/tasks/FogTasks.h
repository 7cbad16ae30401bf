#pragma once

#include "engine/graph/Param.h"
#include "engine/graph/Task.h"

namespace nh {
class Transform;
}

namespace GraphTasks {

// Switches the agent camera's fog effect (GlobalFog): on or off with `Toggle`, fogging by distance
// with `DistanceFog`. An agent without the effect is a data fault: logged, and the task fails.
class FogCameraScript : public nh::ActionTaskOf<nh::Transform> {
public:
    nh::Param<bool> Toggle{false};
    nh::Param<bool> DistanceFog{true};

protected:
    void OnExecute() override;
};

// Kept so graphs that name it load: the performance mode's fog is set by the settings, so this ends
// at once and uses none of its parameters.
class PerformanceModeFog : public nh::ActionTaskOf<nh::Transform> {
public:
    nh::Param<float> shadowDistance{0.0f};
    nh::Param<float> clipDistance{0.0f};
    nh::Param<float> fogEnd{0.0f};
    nh::Param<float> fogStart{0.0f};

protected:
    void OnExecute() override { EndAction(true); }
};

} // namespace GraphTasks
