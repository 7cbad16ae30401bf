/*
 * Ties the hub's gas events to this object's scene events. Hub messages, toggles and the check at
 * start all end in GasSet, which stores the state and runs the matching events.
 */
#include "world/gas/GasEffectedObject.h"

#include "core/hub/Message.h"
#include "engine/object/GameObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "player/PoisonGas.h"

NH_REGISTER(GasEffectedObject, "GasEffectedObject")
    .Field("gasOn", &GasEffectedObject::gasOn)
    .Field("GasOnEvents", &GasEffectedObject::GasOnEvents)
    .Field("GasOffEvents", &GasEffectedObject::GasOffEvents)
    .Op("GasSet", &GasEffectedObject::GasSet)
    .Op("GasToggle", &GasEffectedObject::GasToggle);

void GasEffectedObject::OnEnable() {
    gasSet_ = Message::PoisonGasSetEvent.Subscribe(this, &GasEffectedObject::GasSet);
    gasToggle_ = Message::PoisonGasToggleEvent.Subscribe(this, &GasEffectedObject::GasToggle);
}

void GasEffectedObject::OnDisable() {
    gasSet_ = {};
    gasToggle_ = {};
}

void GasEffectedObject::Start() {
    nh::GameObject* player = nh::GameObject::Find("Player");
    const OrsolinClone::PoisonGas* gas = player ? player->GetComponent<OrsolinClone::PoisonGas>() : nullptr;
    // Without a player or its PoisonGas, gasOn keeps its scene value.
    if (gas && gas->gasOn && !gasOn) GasSet(true);
}

// The old state is not compared, so setting true twice runs GasOnEvents twice.
void GasEffectedObject::GasSet(bool value) {
    gasOn = value;
    if (value)
        GasOnEvents.Invoke();
    else
        GasOffEvents.Invoke();
}

void GasEffectedObject::GasToggle() { GasSet(!gasOn); }
