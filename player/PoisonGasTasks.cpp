/*
 * Graph actions that turn their parameters into hub messages about vent gas and the player's vent
 * state, then end with success in the same call.
 */
#include "player/PoisonGasTasks.h"

#include "core/hub/Message.h"
#include "engine/graph/TaskRegistry.h"

namespace OrsolinClone {

void PoisonGasToggle::OnExecute() {
    // SetGas is read only when ToggleGas is false.
    if (ToggleGas.value()) {
        Message::PoisonGasToggleEvent.Raise();
    } else if (Message::PoisonGasSetEvent.HasHandlers()) {
        Message::PoisonGasSetEvent.Raise(SetGas.value());
    }
    EndAction(true);
}

// Raises the same event as a vent's trigger volume does.
void PlayerChangeVentStatus::OnExecute() {
    Message::VentEnterExitEvent.Raise(newVentStatus.value());
    EndAction(true);
}

NH_REGISTER_TASKS(PoisonGas) {
    nh::TaskRegistry::Action<PoisonGasToggle>("PoisonGasToggle")
        .Param("ToggleGas", &PoisonGasToggle::ToggleGas)
        .Param("SetGas", &PoisonGasToggle::SetGas);
    nh::TaskRegistry::Action<PlayerChangeVentStatus>("PlayerChangeVentStatus")
        .Param("newVentStatus", &PlayerChangeVentStatus::newVentStatus);
}

} // namespace OrsolinClone
