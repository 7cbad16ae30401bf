/*
 * Compares a graph's current state name with a list when a collider enters and invokes one of two
 * scene events. Missing inputs are settled first, then the tag, then the state.
 */
#include "core/triggers/CheckFSMStateTrigger.h"

#include "engine/graph/GraphOwner.h"
#include "engine/object/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/TypeRegistry.h"

NH_REGISTER(CheckFSMStateTrigger, "CheckFSMStateTrigger")
    .Field("fsmToCheck", &CheckFSMStateTrigger::fsmToCheck)
    .Field("statesToTrigger", &CheckFSMStateTrigger::statesToTrigger)
    .Field("collideTag", &CheckFSMStateTrigger::collideTag)
    .Field("successEvents", &CheckFSMStateTrigger::successEvents)
    .Field("failedEvents", &CheckFSMStateTrigger::failedEvents);

void CheckFSMStateTrigger::Check(nh::Collider* other) {
    nh::GraphOwner* owner = fsmToCheck.Get();
    if (!other || !owner) {
        failedEvents.Invoke();
        return;
    }
    // A wrong tag fires neither event.
    if (!Tags::Matches(collideTag, other->gameObject().tag())) return;
    const std::string current = owner->currentStateName();
    // The first match ends the search, so a name listed twice fires once; an empty list fails.
    for (const std::string& state : statesToTrigger) {
        if (state == current) {
            successEvents.Invoke();
            return;
        }
    }
    failedEvents.Invoke();
}
