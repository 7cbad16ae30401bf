/*
 * Schedules one delayed scene event and keeps its handle so that it can be replaced or cancelled.
 * Awake, OnEnable and Start each compare `mode` and lead to the same `sendEvent`, which scene data
 * can also call directly.
 */
#include "core/triggers/EventTimer.h"

#include "engine/object/Ref.h"
#include "engine/object/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Scheduler.h"

NH_REGISTER_ENUM_AS(EventTimerModeType, EventTimer::ModeType, "EventTimer.ModeType",
                    {"Start", EventTimer::ModeType::Start}, {"Enable", EventTimer::ModeType::Enable},
                    {"Awake", EventTimer::ModeType::Awake});

NH_REGISTER(EventTimer, "EventTimer")
    .Field("mode", &EventTimer::mode)
    .Field("delay", &EventTimer::delay)
    .Field("timerEvent", &EventTimer::timerEvent)
    .Op("sendEvent", &EventTimer::sendEvent);

void EventTimer::sendEvent() {
    // Restarts the wait: with a delay of 3, calls at 0 s and 2 s fire once, at 5 s.
    if (delayedHandle) nh::Scheduler::Kill(delayedHandle);
    nh::Ref<EventTimer> self(this);
    delayedHandle = nh::Scheduler::CallDelayed(delay, [self] {
        if (EventTimer* timer = self.Get()) {
            // Cleared before the event, so a listener that calls `sendEvent` again keeps its new
            // handle.
            timer->delayedHandle = {};
            timer->timerEvent.Invoke();
        }
    });
}

void EventTimer::Awake() {
    if (mode == ModeType::Awake) sendEvent();
}

void EventTimer::OnEnable() {
    if (mode == ModeType::Enable) sendEvent();
}

void EventTimer::Start() {
    if (mode == ModeType::Start) sendEvent();
}

void EventTimer::OnDestroy() {
    if (delayedHandle && nh::World::CurrentOrNull()) nh::Scheduler::Kill(delayedHandle);
    delayedHandle = {};
}
