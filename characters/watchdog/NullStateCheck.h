#pragma once

#include "engine/graph/Task.h"

namespace GraphTasks {

// A watchdog for a state-machine graph that has come to rest in a finished state with no way out: true
// once the owner's current state has been finished (Success, Failure or Error) for StuckSeconds of game
// time, so that a transition holding it can take the graph somewhere it can go on from. Running,
// Resting and Optional count as working and start the count again.
//
// On the way it logs what it sees: after more than DumpAfterSeconds the graph's bool variables once per
// stall, between ReportFromSeconds and ReportUntilSeconds (inclusive) the stall line at every check,
// and at StuckSeconds that it reset. A graph that stays stuck is reported every StuckSeconds. Without
// an owner, a state machine or a current state it is true at every check and says nothing.
class NullStateCheck : public nh::ConditionTask {
public:
    static constexpr float StuckSeconds = 20.0f;
    static constexpr float DumpAfterSeconds = 3.0f;
    static constexpr float ReportFromSeconds = 15.0f;
    static constexpr float ReportUntilSeconds = 16.0f;

    float timer = 0;              // how long the current state has been finished
    bool displayFullInfo = false; // the variables have been logged for this stall

protected:
    bool OnCheck() override;
};

} // namespace GraphTasks
