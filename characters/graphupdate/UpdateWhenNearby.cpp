/*
 * Drives a graph from the physics trigger callback: Awake puts the owner into manual mode and
 * restarts it, and from then on the ticks given here come from a player collider staying inside.
 */
#include "characters/graphupdate/UpdateWhenNearby.h"

#include "engine/object/GameObject.h"
#include "engine/physics/Physics2D.h"
#include "engine/reflect/TypeRegistry.h"

NH_REGISTER(UpdateWhenNearby, "UpdateWhenNearby");

void UpdateWhenNearby::Awake() {
    fsm = GetComponent<nh::GraphOwner>();
    if (nh::GraphOwner* owner = fsm.Get()) {
        owner->SetUpdateMode(nh::UpdateMode::Manual);
        owner->RestartGraph();
    }
}

void UpdateWhenNearby::OnTriggerStay2D(nh::Collider2D& other) {
    if (!other.gameObject().CompareTag("Player")) return;
    if (nh::GraphOwner* owner = fsm.Get()) owner->Tick();
}
