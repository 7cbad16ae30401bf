/*
 * Queues one delayed call at start that overwrites the agent's radius and height.
 */
#include "world/helpers/NavMeshAgentScaleDelay.h"

#include "engine/nav/NavMeshAgent.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Scheduler.h"

NH_REGISTER(NavMeshAgentScaleDelay, "NavMeshAgentScaleDelay");

void NavMeshAgentScaleDelay::Start() {
    // The call may come after this component is gone, so it captures a reference and checks it
    // first.
    nh::Ref<NavMeshAgentScaleDelay> self = this;
    nh::Scheduler::CallDelayed(ShrinkDelay, [self] {
        NavMeshAgentScaleDelay* delay = self.Get();
        nh::NavMeshAgent* agent = delay ? delay->GetComponent<nh::NavMeshAgent>() : nullptr;
        if (!agent) return;
        agent->radius = ShrunkRadius;
        agent->height = ShrunkHeight;
    });
}
