/*
 * Sends a captive that enters the volume into panic and tells scene listeners about it.
 */
#include "characters/victims/VictimTrigger.h"

#include "characters/victims/VictimBindData.h"
#include "core/tables/Tags.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/TypeRegistry.h"

NH_REGISTER(VictimTrigger, "VictimTrigger").Field("OnEnter", &VictimTrigger::OnEnter);

void VictimTrigger::OnTriggerEnter(nh::Collider& other) {
    if (!other.gameObject().CompareTag(Tags::Scenario)) return;
    VictimBindData* victim = other.GetComponent<VictimBindData>();
    if (!victim) return;
    // Listeners run before Panic is requested, and again on each later entry.
    OnEnter.Invoke();
    victim->TryToChangeState(VictimStates::Panic);
}
