#pragma once

#include "characters/links/NavLinkRideSeams.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace nh {
class GraphOwner;
}

// Sits on the lift's off-mesh link (tagged "NavMeshElevator"). An agent reaching the link starts the
// lift's sequence here and waits until the lift's graph reports its end through EndElevatorSequence.
class ElevatorActivator : public nh::Component, public NavLinkRide {
public:
    nh::Ref<nh::GraphOwner> fsmActivator; // the lift's graph
    bool isComplete = false;

    // Clears isComplete and sends "ActivateElevator" to the lift's graph (handled inside the call, so
    // a graph that ends the sequence at once leaves isComplete set).
    void ActivateFSM() override;
    // Ends in the first step at which isComplete is set (or this activator is gone).
    nh::Routine ElevatorSequenceCheck() override;
    void EndElevatorSequence() { isComplete = true; }

private:
    static nh::Routine SequenceCheck(nh::Ref<ElevatorActivator> self);
};
