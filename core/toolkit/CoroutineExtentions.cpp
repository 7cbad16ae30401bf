/*
 * Wraps an action in a routine that waits once and then calls it, started on the component the
 * caller names.
 */
#include "core/toolkit/CoroutineExtentions.h"

#include "engine/time/Routine.h"

namespace {

nh::Routine InvokeAfter(std::function<void()> action, float seconds) {
    co_await nh::WaitSeconds(seconds);
    action();
}

} // namespace

nh::RoutineHandle CoroutineExtentions::Invoke(nh::Component& component, std::function<void()> action, float seconds) {
    return component.StartRoutine(InvokeAfter(std::move(action), seconds));
}
