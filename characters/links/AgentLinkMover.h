#pragma once

#include "engine/nav/NavMeshAgent.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/time/RoutineHandle.h"

namespace nh {
class Routine;
}

// Crosses the off-mesh links its agent reaches. An ordinary link (a gap, a vent hole) is crossed at
// once: the agent is put at the far end in the frame after it reached the link and walks on. A link
// whose object is tagged "NavMeshElevator" is ridden: automatic traversal goes off, the link's
// ElevatorActivator starts the lift's sequence, and the agent stays held on the link (the platform
// carries its body) until the sequence reports its end; then the link is completed.
class AgentLinkMover : public nh::Component {
public:
    bool elevator = false;           // a ride is under way
    nh::Ref<nh::NavMeshAgent> agent; // the own object's agent when empty

    void StartElevatorNavMeshLink();
    void CompleteElevatorNavMeshLink();
    // Ends a ride from outside: completes the current link and starts watching for links afresh.
    void EndElevator();

protected:
    void OnEnable() override;

private:
    static nh::Routine LinkRoutine(AgentLinkMover* self);
    nh::NavMeshAgent* Agent();

    nh::RoutineHandle routine_;
    nh::RoutineHandle sequenceCheck_;
};
