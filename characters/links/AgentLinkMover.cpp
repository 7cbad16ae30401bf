/*
 * Runs an endless routine that waits for the agent to reach an off-mesh link, decides between a
 * ride and an ordinary crossing, and completes the link. A ride starts the lift's sequence and
 * waits on a second routine for its end. `elevator` is shared between the loop and outside
 * callers: setting it also wakes the loop. Both handles are kept so that OnEnable and EndElevator
 * can stop the old routines before a new loop starts.
 */
#include "characters/links/AgentLinkMover.h"

#include "characters/links/NavLinkRideSeams.h"
#include "engine/base/Log.h"
#include "engine/nav/OffMeshLink.h"
#include "engine/object/GameObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Routine.h"

NH_REGISTER(AgentLinkMover, "AgentLinkMover")
    .Field("elevator", &AgentLinkMover::elevator)
    .Field("agent", &AgentLinkMover::agent)
    .Op("StartElevatorNavMeshLink", &AgentLinkMover::StartElevatorNavMeshLink)
    .Op("CompleteElevatorNavMeshLink", &AgentLinkMover::CompleteElevatorNavMeshLink)
    .Op("EndElevator", &AgentLinkMover::EndElevator);

nh::NavMeshAgent* AgentLinkMover::Agent() {
    // Looked up on first use and kept; if the reference empties, the next call searches again.
    if (!agent) agent = GetComponent<nh::NavMeshAgent>();
    return agent.Get();
}

// Started on enable rather than once at start: deactivating the object stops its routines, and a
// killer switched off and on again (warped, trapped) must still cross links afterwards.
void AgentLinkMover::OnEnable() {
    nh::NavMeshAgent* a = Agent();
    if (!a || !a->isOnOffMeshLink()) elevator = false; // a ride cut short with the object is over
    StopRoutine(sequenceCheck_);
    StopRoutine(routine_);
    routine_ = StartRoutine(LinkRoutine(this));
}

void AgentLinkMover::StartElevatorNavMeshLink() {
    if (nh::NavMeshAgent* a = Agent()) a->autoTraverseOffMeshLink = false;
}

void AgentLinkMover::CompleteElevatorNavMeshLink() {
    if (nh::NavMeshAgent* a = Agent()) {
        a->CompleteOffMeshLink();
        a->autoTraverseOffMeshLink = true;
    }
}

void AgentLinkMover::EndElevator() {
    if (nh::NavMeshAgent* a = Agent()) a->CompleteOffMeshLink();
    elevator = false;
    // The loop may be waiting on the ride, so it is stopped as well: its own completing steps
    // after the wait must not run for a link already finished here.
    StopRoutine(sequenceCheck_);
    StopRoutine(routine_);
    if (nh::NavMeshAgent* a = Agent()) a->autoTraverseOffMeshLink = true;
    // An inactive object gets no loop here; OnEnable starts one when it comes back.
    if (gameObject().activeInHierarchy()) routine_ = StartRoutine(LinkRoutine(this));
}

// A component routine: it stops with the object, so `self` is live at every step.
nh::Routine AgentLinkMover::LinkRoutine(AgentLinkMover* self) {
    while (true) {
        nh::NavMeshAgent* a = self->Agent();
        while (!a || (!a->isOnOffMeshLink() && !self->elevator)) {
            co_await nh::NextFrame();
            a = self->Agent();
        }
        nh::Log::Info("agent.isOnOffMesh || elevator");
        const nh::OffMeshLinkData data = a->currentOffMeshLinkData();
        nh::GameObject* linkObject = data.offMeshLink ? &data.offMeshLink->gameObject() : nullptr;
        // The flag alone asks for a ride, even on an untagged link; the lift component is still
        // required below.
        bool ride = self->elevator || (linkObject && linkObject->CompareTag("NavMeshElevator"));
        NavLinkRide* lift = linkObject ? linkObject->GetComponent<NavLinkRide>() : nullptr;
        if (ride && !lift) {
            // Nothing would ever end the ride: the agent would stand on the link for good.
            nh::Log::Error("AgentLinkMover '", self->name(), "': the lift link '",
                           linkObject ? linkObject->name() : std::string("(none)"),
                           "' has no ElevatorActivator; crossing it as an ordinary link");
            ride = false;
        }
        if (ride) {
            nh::Log::Info("NavMeshElevator || elevator");
            self->elevator = true;
            self->StartElevatorNavMeshLink();
            lift->ActivateFSM();
            self->sequenceCheck_ = self->StartRoutine(lift->ElevatorSequenceCheck());
            co_await nh::WaitFor(self->sequenceCheck_);
            self->CompleteElevatorNavMeshLink();
        } else {
            nh::Log::Info("Else, auto traverse");
            nh::Log::Info("AutoTraverse is true");
            if ((a = self->Agent())) a->autoTraverseOffMeshLink = true;
        }
        nh::Log::Info("Complete Off Link");
        // Both paths end here, and this is where an ordinary link is crossed. The agent is fetched
        // again because it may have gone during the ride.
        if ((a = self->Agent())) {
            a->CompleteOffMeshLink();
            a->autoTraverseOffMeshLink = true;
        }
        self->elevator = false;
        // The only pause on the ordinary path: without it an agent still reporting a link would
        // keep the loop spinning within one frame.
        co_await nh::NextFrame();
    }
}
