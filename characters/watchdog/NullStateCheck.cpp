/*
 * Decides at each check whether the agent's state machine is stuck in a finished state, and logs
 * the stall as it grows. The timer and the dump flag carry the stall from one check to the next,
 * and both are cleared when the state works again or the limit is reached.
 */
#include "characters/watchdog/NullStateCheck.h"

#include "engine/base/Log.h"
#include "engine/graph/Blackboard.h"
#include "engine/graph/GraphOwner.h"
#include "engine/graph/StateMachineGraph.h"
#include "engine/graph/TaskRegistry.h"
#include "engine/object/GameObject.h"
#include "engine/time/Time.h"

namespace GraphTasks {

namespace {

bool Working(nh::Status status) {
    return status == nh::Status::Running || status == nh::Status::Resting || status == nh::Status::Optional;
}

} // namespace

bool NullStateCheck::OnCheck() {
    nh::GameObject* agent = agentObject();
    nh::GraphOwner* owner = agent ? agent->GetComponent<nh::GraphOwner>() : nullptr;
    auto* machine = owner ? dynamic_cast<nh::StateMachineGraph*>(owner->graph()) : nullptr;
    nh::State* state = machine ? machine->currentState() : nullptr;
    if (!state) return true;
    if (Working(state->status())) {
        timer = 0;
        displayFullInfo = false;
        return false;
    }

    const std::string& name = agent->name();
    // The flag keeps the dump to one per stall, although the time condition stays true at every
    // later check.
    if (timer > DumpAfterSeconds && !displayFullInfo) {
        nh::Log::Info(name, " ", state->name, " Stuck: ", timer);
        if (const nh::Blackboard* graphBoard = owner->activeBlackboard()) {
            nh::Log::Info(name, " blackboard variables: ", graphBoard->variables().size());
            const nh::Blackboard* own = blackboard();
            for (const auto& variable : graphBoard->variables()) {
                const nh::Variable* mine = own ? own->Find(variable->name) : nullptr;
                // The graph's board supplies the names, but the values come from the task's own
                // board; a name missing there, or not a bool there, is skipped.
                if (!mine || mine->type.kind != nh::VarKind::Bool) continue;
                nh::Log::Info(name, "@@@ ", variable->name, " ~ ", own->Get<bool>(variable->name) ? "True" : "False");
            }
        }
        displayFullInfo = true;
    }
    if (timer >= ReportFromSeconds && timer <= ReportUntilSeconds)
        nh::Log::Info(name, " ", state->name, " Stuck: ", timer);
    // Each check adds one frame's time, so the count matches game time only when the check runs
    // once per frame. With frames of 0.5 s, the 40th check brings the timer to 20 and returns
    // true. The log tests above see the value before this addition.
    timer += nh::Time::deltaTime();
    if (timer < StuckSeconds) return false;
    nh::Log::Info(name, " ", state->name, " was stuck, but we reset. ");
    timer = 0;
    displayFullInfo = false;
    return true;
}

NH_REGISTER_TASKS(NullStateCheck) { nh::TaskRegistry::Condition<NullStateCheck>("NullStateCheck"); }

} // namespace GraphTasks
