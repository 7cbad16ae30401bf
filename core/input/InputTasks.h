#pragma once

#include <string>

#include "engine/graph/Task.h"

namespace GraphTasks {

// True in the frame `action` of input player 0 was pressed: a graph's way to take a key, a button or a
// touch-screen button (an exit, a skip).
class CheckButtonDown : public nh::ConditionTask {
public:
    nh::Param<std::string> action;

protected:
    bool OnCheck() override;
};

} // namespace GraphTasks
