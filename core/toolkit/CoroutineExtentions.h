#pragma once

#include <functional>

#include "engine/object/Component.h"
#include "engine/time/RoutineHandle.h"

struct CoroutineExtentions {
    // Calls the action after that many seconds of scaled time, as a routine of the component: it is
    // dropped when the component's object is deactivated or destroyed.
    static nh::RoutineHandle Invoke(nh::Component& component, std::function<void()> action, float seconds);
};
