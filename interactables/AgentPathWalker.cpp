/*
 * Keeps an agent walking round a ring of waypoints. SendToNext requests a path to the current
 * point and records in sent_ whether the request was accepted; Update repeats a refused request
 * each frame, and after an accepted one waits for arrival before advancing `next`.
 */
#include "interactables/AgentPathWalker.h"

#include "engine/nav/NavMeshAgent.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/reflect/TypeRegistry.h"

namespace OrsolinClone {

NH_REGISTER(AgentPathWalker, "AgentPathWalker")
    .Field("waypoints", &AgentPathWalker::waypoints)
    .Field("arriveDistance", &AgentPathWalker::arriveDistance)
    .Field("agent", &AgentPathWalker::agent);

void AgentPathWalker::Start() {
    if (!agent) agent = GetComponent<nh::NavMeshAgent>();
    SendToNext();
}

void AgentPathWalker::SendToNext() {
    nh::NavMeshAgent* walker = agent.Get();
    if (!walker || waypoints.empty()) return;
    // Wraps here, not where `next` is incremented: with three waypoints, 3 becomes 0.
    next %= static_cast<int>(waypoints.size());
    nh::Transform* point = waypoints[static_cast<size_t>(next)].Get();
    // Before the mesh is built (or off it) the agent cannot plan: the next frame tries again.
    sent_ = point && walker->SetDestination(point->position());
}

void AgentPathWalker::Update() {
    nh::NavMeshAgent* walker = agent.Get();
    if (!walker || waypoints.empty()) return;
    if (!sent_) {
        SendToNext();
        return;
    }
    nh::Transform* point = waypoints[static_cast<size_t>(next % static_cast<int>(waypoints.size()))].Get();
    if (!point) return;
    nh::Vector3 gap = point->position() - transform().position();
    // Height is ignored, so a waypoint placed above the floor can still be reached.
    gap.y = 0;
    if (gap.magnitude() > arriveDistance) return;
    ++next;
    SendToNext();
}

} // namespace OrsolinClone
