#include "core/triggers/EventTrigger.h"

#include "characters/decl/FSMManualUpdate.h"
#include "engine/object/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Scheduler.h"

NH_REGISTER(EventTrigger, "EventTrigger")
    .Field("test", &EventTrigger::test)
    .Field("tagToTrigger", &EventTrigger::tagToTrigger)
    .Field("delay", &EventTrigger::delay)
    .Field("windDown", &EventTrigger::windDown)
    .Field("isBusy", &EventTrigger::isBusy)
    .Field("OnEnter", &EventTrigger::OnEnter)
    .Field("OnExit", &EventTrigger::OnExit)
    .Field("OnStay", &EventTrigger::OnStay);

NH_REGISTER(EventTriggerWithExit, "EventTriggerWithExit")
    .Field("tagToTrigger", &EventTriggerWithExit::tagToTrigger)
    .Field("delay", &EventTriggerWithExit::delay)
    .Field("windDown", &EventTriggerWithExit::windDown)
    .Field("isBusy", &EventTriggerWithExit::isBusy)
    .Field("OnEnter", &EventTriggerWithExit::OnEnter)
    .Field("OnExit", &EventTriggerWithExit::OnExit)
    .Field("fsmUpdate", &EventTriggerWithExit::fsmUpdate);

NH_REGISTER(EventTriggerWithStay, "EventTriggerWithStay")
    .Field("test", &EventTriggerWithStay::test)
    .Field("tagToTrigger", &EventTriggerWithStay::tagToTrigger)
    .Field("delay", &EventTriggerWithStay::delay)
    .Field("windDown", &EventTriggerWithStay::windDown)
    .Field("isBusy", &EventTriggerWithStay::isBusy)
    .Field("OnEnter", &EventTriggerWithStay::OnEnter)
    .Field("OnExit", &EventTriggerWithStay::OnExit)
    .Field("OnStay", &EventTriggerWithStay::OnStay);

namespace {

bool TagMatches(Tags::Type type, const nh::Collider& other) { return Tags::Matches(type, other.gameObject().tag()); }

// Fires `event` of the volume `delay` seconds from now, unless the volume is destroyed by then.
template <class Volume>
void FireLater(Volume& volume, nh::SceneEvent Volume::*event) {
    nh::Ref<Volume> self(&volume);
    nh::Scheduler::CallDelayed(volume.delay, [self, event] {
        if (Volume* target = self.Get()) (target->*event).Invoke();
    });
}

template <class Volume>
void ScheduleWindDown(Volume& volume) {
    nh::Ref<Volume> self(&volume);
    nh::Scheduler::CallDelayed(volume.windDown, [self] {
        if (Volume* target = self.Get()) target->isBusy = false;
    });
}

} // namespace

void EventTrigger::OnTriggerEnter(nh::Collider& other) {
    if (isBusy) return;
    if (TagMatches(tagToTrigger, other)) {
        isBusy = true;
        FireLater(*this, &EventTrigger::OnEnter);
    }
    ScheduleWindDown(*this);
}

void EventTrigger::OnTriggerExit(nh::Collider& other) {
    if (TagMatches(tagToTrigger, other)) FireLater(*this, &EventTrigger::OnExit);
}

void EventTriggerWithExit::Start() {
    if (!fsmUpdate) fsmUpdate = GetComponent<FSMManualUpdate>();
}

void EventTriggerWithExit::OnTriggerEnter(nh::Collider& other) {
    if (isBusy) return;
    isBusy = true;
    if (TagMatches(tagToTrigger, other)) FireLater(*this, &EventTriggerWithExit::OnEnter);
    ScheduleWindDown(*this);
}

void EventTriggerWithExit::OnTriggerExit(nh::Collider& other) {
    if (isBusy) return;
    isBusy = true;
    if (TagMatches(tagToTrigger, other)) FireLater(*this, &EventTriggerWithExit::OnExit);
    ScheduleWindDown(*this);
}

void EventTriggerWithStay::OnTriggerEnter(nh::Collider& other) {
    if (isBusy) return;
    if (TagMatches(tagToTrigger, other)) {
        isBusy = true;
        FireLater(*this, &EventTriggerWithStay::OnEnter);
    }
    ScheduleWindDown(*this);
}

void EventTriggerWithStay::OnTriggerStay(nh::Collider& other) {
    if (isBusy) return;
    if (TagMatches(tagToTrigger, other)) {
        isBusy = true;
        FireLater(*this, &EventTriggerWithStay::OnStay);
    }
    ScheduleWindDown(*this);
}

void EventTriggerWithStay::OnTriggerExit(nh::Collider& other) {
    if (TagMatches(tagToTrigger, other)) FireLater(*this, &EventTriggerWithStay::OnExit);
}
