/*
 * Supplies the graph condition CheckButtonDown, which asks input player 0 whether the button named
 * by its action parameter went down and answers false without a world or that player.
 */
#include "core/input/InputTasks.h"

#include "engine/graph/TaskRegistry.h"
#include "engine/input/InputPlayer.h"
#include "engine/input/InputSystem.h"
#include "engine/object/World.h"

namespace GraphTasks {

bool CheckButtonDown::OnCheck() {
    nh::World* world = nh::World::CurrentOrNull();
    nh::InputPlayer* player = world ? nh::InputSystem::Of(*world).GetPlayer(0) : nullptr;
    return player && player->GetButtonDown(action.value());
}

NH_REGISTER_TASKS(Input) {
    nh::TaskRegistry::Condition<CheckButtonDown>("CheckButtonDown").Param("action", &CheckButtonDown::action);
}

} // namespace GraphTasks
