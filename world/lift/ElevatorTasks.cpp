/*
 * Lets a graph start the platform's trips and test their outcome. Each task resolves its stop
 * parameter, where it has one, and passes the work to the ElevatorMover it runs on.
 */
#include "world/lift/ElevatorTasks.h"

#include "engine/base/Log.h"
#include "engine/graph/TaskRegistry.h"
#include "engine/object/Transform.h"

namespace GraphTasks {

std::string ElevatorActivate::Summary() const {
    const nh::GameObject* target = stop.value().Get();
    return "Lift to " + (target ? target->name() : std::string("(no stop)"));
}

void ElevatorActivate::OnExecute() {
    nh::GameObject* target = stop.value().Get();
    // A missing stop ends the action as failed, and the platform is left untouched.
    if (!target) {
        nh::Log::Error("ElevatorActivate: no stop object");
        EndAction(false);
        return;
    }
    // Success means the trip was started, not finished. ActivateElevator clears reachedEnd first,
    // so a later ElevatorDoneMoving check cannot pass on the previous trip's arrival.
    agent()->ActivateElevator(&target->transform());
    EndAction(true);
}

bool ElevatorDoneMoving::OnCheck() { return agent()->DoneMoving(); }

bool ElevatorCheckIfUseable::OnCheck() {
    const nh::GameObject* target = stop.value().Get();
    return target && agent()->CheckIfUseable(&target->transform());
}

} // namespace GraphTasks

NH_REGISTER_TASKS(Elevator) {
    using namespace GraphTasks;
    nh::TaskRegistry::Action<ElevatorActivate>("ElevatorActivate").Param("stop", &ElevatorActivate::stop);
    nh::TaskRegistry::Condition<ElevatorDoneMoving>("ElevatorDoneMoving");
    nh::TaskRegistry::Condition<ElevatorCheckIfUseable>("ElevatorCheckIfUseable")
        .Param("stop", &ElevatorCheckIfUseable::stop);
}
