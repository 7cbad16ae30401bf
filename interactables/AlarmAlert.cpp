/*
 * Raises the hub's alarm event with a transform as its place: the one in alarmOrigin or, when that
 * is empty, the component's own.
 */
#include "interactables/AlarmAlert.h"

#include "core/hub/Message.h"
#include "engine/reflect/TypeRegistry.h"

namespace OrsolinClone {

NH_REGISTER(AlarmAlert, "AlarmAlert")
    .Field("alarmOrigin", &AlarmAlert::alarmOrigin)
    .Op("SendAlert", &AlarmAlert::SendAlert);

void AlarmAlert::SendAlert() {
    if (!Message::AlarmAlertEvent.HasHandlers()) return;
    nh::Transform* origin = alarmOrigin.Get();
    Message::AlarmAlertEvent.Raise(origin ? origin : &transform());
}

} // namespace OrsolinClone
