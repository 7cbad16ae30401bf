#pragma once

#include "engine/graph/Task.h"

namespace OrsolinClone {

// Switches the vents' gas from a graph: flips it when ToggleGas, else sets it to SetGas; succeeds at once.
class PoisonGasToggle : public nh::ActionTask {
public:
    nh::Param<bool> ToggleGas{false};
    nh::Param<bool> SetGas{false};

protected:
    void OnExecute() override;
};

// Tells the player's breathing that it is inside a vent, or out of one; succeeds at once.
class PlayerChangeVentStatus : public nh::ActionTask {
public:
    nh::Param<bool> newVentStatus{false};

protected:
    void OnExecute() override;
};

} // namespace OrsolinClone
