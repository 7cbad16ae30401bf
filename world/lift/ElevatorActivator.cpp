#include "world/lift/ElevatorActivator.h"

#include "engine/base/Log.h"
#include "engine/graph/GraphOwner.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Routine.h"

NH_REGISTER(ElevatorActivator, "ElevatorActivator")
    .Field("fsmActivator", &ElevatorActivator::fsmActivator)
    .Field("isComplete", &ElevatorActivator::isComplete)
    .Op("ActivateFSM", &ElevatorActivator::ActivateFSM)
    .Op("EndElevatorSequence", &ElevatorActivator::EndElevatorSequence);

void ElevatorActivator::ActivateFSM() {
    isComplete = false;
    if (nh::GraphOwner* owner = fsmActivator.Get())
        owner->SendEvent("ActivateElevator");
    else
        nh::Log::Error("ElevatorActivator '", name(), "': no lift graph (fsmActivator) to send \"ActivateElevator\"");
}

nh::Routine ElevatorActivator::ElevatorSequenceCheck() { return SequenceCheck(nh::Ref<ElevatorActivator>(this)); }

// Runs on the waiting agent's component, so it holds the activator weakly: a lift removed mid-ride
// ends the wait instead of being read after it is gone.
nh::Routine ElevatorActivator::SequenceCheck(nh::Ref<ElevatorActivator> self) {
    while (self && !self->isComplete) co_await nh::NextFrame();
}
