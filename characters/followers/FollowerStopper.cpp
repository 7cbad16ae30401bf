/*
 * Sends a captive that enters while in the Follow state on to the position of `destination`; the
 * follower list is not touched here.
 */
#include "characters/followers/FollowerStopper.h"

#include "characters/victims/VictimBindData.h"
#include "core/tables/Tags.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/TypeRegistry.h"

NH_REGISTER(FollowerStopper, "FollowerStopper").Field("destination", &FollowerStopper::destination);

void FollowerStopper::OnTriggerEnter(nh::Collider& other) {
    const nh::Transform* to = destination.Get();
    if (!to || !other.gameObject().CompareTag(Tags::Scenario)) return;
    VictimBindData* victim = other.GetComponent<VictimBindData>();
    if (!victim || victim->GetCurrentState() != VictimStates::Follow) return;
    // The point is written before the state is requested, so the moving state finds it when it
    // starts.
    victim->GoTherePosition = to->position();
    victim->TryToChangeState(VictimStates::MovingToPoint);
}
