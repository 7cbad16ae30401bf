#pragma once

#include <string>

#include "engine/graph/Param.h"
#include "engine/graph/Task.h"
#include "engine/object/GameObject.h"
#include "engine/object/Ref.h"
#include "world/lift/ElevatorMover.h"

// The lift graph's words for the platform it runs on (FinishedMoving and the activator's
// EndElevatorSequence take no argument and are called with CallOperation).
namespace GraphTasks {

// Starts a trip to the stop (ElevatorMover.ActivateElevator) and ends at once.
class ElevatorActivate : public nh::ActionTaskOf<ElevatorMover> {
public:
    nh::Param<nh::Ref<nh::GameObject>> stop;
    std::string Summary() const;

protected:
    void OnExecute() override;
};

// The trip has arrived (ElevatorMover.DoneMoving).
class ElevatorDoneMoving : public nh::ConditionTaskOf<ElevatorMover> {
protected:
    bool OnCheck() override;
};

// The platform stands still at the stop (ElevatorMover.CheckIfUseable).
class ElevatorCheckIfUseable : public nh::ConditionTaskOf<ElevatorMover> {
public:
    nh::Param<nh::Ref<nh::GameObject>> stop;

protected:
    bool OnCheck() override;
};

} // namespace GraphTasks
