/*
 * Filters collider contacts by tag and turns the matching ones into scheduled calls that invoke
 * scene events. The base class supplies the tag test, the delayed firing and the delayed clearing
 * of `isBusy`; the derived volumes differ in which contacts read that flag and which set it. Both
 * delays count from the contact itself, so with `delay` 1 and `windDown` 0.5 the volume accepts
 * contacts again before the event has fired.
 */
#include "core/triggers/EventTrigger.h"

#include "core/triggers/ManualGraphUpdate.h"
#include "engine/object/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Scheduler.h"

NH_REGISTER(TagFilteredVolume, "TagFilteredVolume")
    .Field("tagToTrigger", &TagFilteredVolume::tagToTrigger)
    .Field("delay", &TagFilteredVolume::delay)
    .Field("windDown", &TagFilteredVolume::windDown)
    .Field("isBusy", &TagFilteredVolume::isBusy)
    .Field("OnEnter", &TagFilteredVolume::OnEnter)
    .Field("OnExit", &TagFilteredVolume::OnExit);

NH_REGISTER(EventTrigger, "EventTrigger")
    .Base<TagFilteredVolume>()
    .Field("test", &EventTrigger::test)
    .Field("OnStay", &EventTrigger::OnStay);

NH_REGISTER(EventTriggerWithExit, "EventTriggerWithExit")
    .Base<TagFilteredVolume>()
    .Field("fsmUpdate", &EventTriggerWithExit::fsmUpdate);

NH_REGISTER(EventTriggerWithStay, "EventTriggerWithStay")
    .Base<TagFilteredVolume>()
    .Field("test", &EventTriggerWithStay::test)
    .Field("OnStay", &EventTriggerWithStay::OnStay);

bool TagFilteredVolume::Matches(const nh::Collider& other) const {
    return Tags::Matches(tagToTrigger, other.gameObject().tag());
}

void TagFilteredVolume::FireLater(nh::SceneEvent& event) {
    // The event is a member of this volume, so it lives exactly as long as the volume.
    nh::Ref<TagFilteredVolume> self(this);
    nh::SceneEvent* fired = &event;
    nh::Scheduler::CallDelayed(delay, [self, fired] {
        // `fired` points into the volume, so the reference must be checked before it is used.
        if (self.Get()) fired->Invoke();
    });
}

void TagFilteredVolume::ScheduleWindDown() {
    nh::Ref<TagFilteredVolume> self(this);
    nh::Scheduler::CallDelayed(windDown, [self] {
        if (TagFilteredVolume* volume = self.Get()) volume->isBusy = false;
    });
}

void EventTrigger::OnTriggerEnter(nh::Collider& other) {
    if (isBusy) return;
    if (Matches(other)) {
        isBusy = true;
        FireLater(OnEnter);
    }
    ScheduleWindDown();
}

void EventTrigger::OnTriggerExit(nh::Collider& other) {
    // Not gated, so leaving during the wind-down still fires.
    if (Matches(other)) FireLater(OnExit);
}

void EventTriggerWithExit::Start() {
    if (!fsmUpdate) fsmUpdate = GetComponent<ManualGraphUpdate>();
}

void EventTriggerWithExit::OnTriggerEnter(nh::Collider& other) {
    if (isBusy) return;
    // Set before the tag test: a collider with another tag also blocks the volume until the
    // wind-down ends.
    isBusy = true;
    if (Matches(other)) FireLater(OnEnter);
    ScheduleWindDown();
}

void EventTriggerWithExit::OnTriggerExit(nh::Collider& other) {
    // With `windDown` 2, an exit 1 s after the entry is dropped, and one after 3 s is handled.
    if (isBusy) return;
    isBusy = true;
    if (Matches(other)) FireLater(OnExit);
    ScheduleWindDown();
}

void EventTriggerWithStay::OnTriggerEnter(nh::Collider& other) {
    if (isBusy) return;
    if (Matches(other)) {
        isBusy = true;
        FireLater(OnEnter);
    }
    ScheduleWindDown();
}

void EventTriggerWithStay::OnTriggerStay(nh::Collider& other) {
    // Entry and stay share the flag: with `windDown` 2, an entry at 0 s holds back `OnStay` until
    // about 2 s.
    if (isBusy) return;
    if (Matches(other)) {
        isBusy = true;
        FireLater(OnStay);
    }
    ScheduleWindDown();
}

void EventTriggerWithStay::OnTriggerExit(nh::Collider& other) {
    if (Matches(other)) FireLater(OnExit);
}
