/*
 * Turns contacts at a vent opening into hub messages. The enter and stay callbacks that act both
 * end in Announce, which picks the event by the body's tag and ignores a body with neither tag.
 */
#include "player/VentEnterExitTrigger.h"

#include "core/hub/Message.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/TypeRegistry.h"

namespace OrsolinClone {

NH_REGISTER(VentEnterExitTrigger, "VentEnterExitTrigger")
    .Field("toggle", &VentEnterExitTrigger::toggle)
    .Field("floorVent", &VentEnterExitTrigger::floorVent)
    .Field("ventEnteredExited", &VentEnterExitTrigger::ventEnteredExited);

NH_REGISTER(VentEnterExitTriggerStay, "VentEnterExitTriggerStay").Base<VentEnterExitTrigger>();

void VentEnterExitTrigger::Start() { ventEnteredExited = transform().parent(); }

void VentEnterExitTrigger::OnTriggerEnter(nh::Collider& other) { Announce(other); }

// Listeners get the same toggle again and again while the body stays, not one message per visit.
void VentEnterExitTriggerStay::OnTriggerStay(nh::Collider& other) { Announce(other); }

void VentEnterExitTrigger::Announce(nh::Collider& other) const {
    nh::GameObject& body = other.gameObject();
    if (body.CompareTag("Player")) {
        Message::VentEnterExitEvent.Raise(toggle);
    } else if (body.CompareTag("Scenario")) {
        Message::VictimVentEnterExitEvent.Raise(toggle, &body.transform());
    }
}

} // namespace OrsolinClone
