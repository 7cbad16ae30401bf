/*
 * Runs endless flicker, blink and jitter loops as scheduler routines linked to their components.
 * Each routine holds a Ref to its component and tests it again after a wait before using it, since
 * the component may be destroyed in between. The handle kept in the component is what lets Stop,
 * or a restart, find the running routine. Random waits and offsets come from ScriptRandom, so the
 * scripts that draw share one sequence and the order of draws matters for a repeatable run.
 */
#include "world/scripts/FlickerScripts.h"

#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Routine.h"
#include "engine/time/Scheduler.h"
#include "engine/tween/TransformTweens.h"
#include "world/scripts/ScriptRandom.h"

NH_REGISTER(FlickerObjectToggle, "FlickerObjectToggle")
    .Field("target1", &FlickerObjectToggle::target1)
    .Field("target2", &FlickerObjectToggle::target2)
    .Field("rate", &FlickerObjectToggle::rate)
    .Field("playOnAwake", &FlickerObjectToggle::playOnAwake)
    .Op("Play", &FlickerObjectToggle::Play)
    .Op("Stop", &FlickerObjectToggle::Stop)
    .Op("End", &FlickerObjectToggle::End);

NH_REGISTER(FlickerObject, "FlickerObject")
    .Field("target", &FlickerObject::target)
    .Field("rate", &FlickerObject::rate)
    .Field("playOnAwake", &FlickerObject::playOnAwake)
    .Op("Play", &FlickerObject::Play)
    .Op("Stop", &FlickerObject::Stop);

NH_REGISTER(BlinkObject, "BlinkObject").Field("rate", &BlinkObject::rate);

NH_REGISTER(Jitter, "Jitter")
    .Field("rate", &Jitter::rate)
    .Field("xJitter", &Jitter::xJitter)
    .Field("yJitter", &Jitter::yJitter)
    .Field("zJitter", &Jitter::zJitter);

NH_REGISTER(JitterRot, "JitterRot")
    .Field("rate", &JitterRot::rate)
    .Field("xJitter", &JitterRot::xJitter)
    .Field("yJitter", &JitterRot::yJitter)
    .Field("zJitter", &JitterRot::zJitter)
    .Field("jitterTime", &JitterRot::jitterTime)
    .Field("playOnAwake", &JitterRot::playOnAwake)
    .Field("startEvent", &JitterRot::startEvent)
    .Field("stopEvent", &JitterRot::stopEvent)
    .Op("Play", &JitterRot::Play)
    .Op("Stop", &JitterRot::Stop);

namespace {

// An empty Ref is passed over, so a flicker works with a target left unset.
void SetActive(const nh::Ref<nh::GameObject>& object, bool active) {
    if (nh::GameObject* o = object.Get()) o->SetActive(active);
}

// Braces evaluate left to right, so x, y and z are drawn in that order; a function call's
// arguments would leave the order open and could change what a seed gives.
nh::Vector3 RandomIn(const MinMaxPair& x, const MinMaxPair& y, const MinMaxPair& z) {
    return {ScriptRandom(x), ScriptRandom(y), ScriptRandom(z)};
}

nh::Routine ToggleTargets(nh::Ref<FlickerObjectToggle> self) {
    while (self) {
        SetActive(self->target1, true);
        SetActive(self->target2, false);
        // The range is drawn anew for each half, so the halves may differ: draws of 0.4 and 1.0
        // give 0.2 s lit and 0.5 s dark.
        co_await nh::WaitSeconds(ScriptRandom(self->rate) / 2);
        if (!self) co_return;
        SetActive(self->target1, false);
        SetActive(self->target2, true);
        co_await nh::WaitSeconds(ScriptRandom(self->rate) / 2);
        co_await nh::NextFrame();
    }
}

nh::Routine FlickerTarget(nh::Ref<FlickerObject> self) {
    while (self) {
        SetActive(self->target, true);
        co_await nh::WaitSeconds(ScriptRandom(self->rate) / 2);
        if (!self) co_return;
        SetActive(self->target, false);
        co_await nh::WaitSeconds(ScriptRandom(self->rate) / 2);
        co_await nh::NextFrame();
    }
}

nh::Routine BlinkOwnObject(nh::Ref<BlinkObject> self) {
    while (self) {
        self->gameObject().SetActive(false);
        co_await nh::WaitSeconds(self->rate);
        if (!self) co_return;
        self->gameObject().SetActive(true);
        co_await nh::WaitSeconds(self->rate);
        co_await nh::NextFrame();
    }
}

nh::Routine JitterPosition(nh::Ref<Jitter> self) {
    while (self) {
        // The offset is added to the stored origin, not to the present position, so steps do not
        // add up to a drift: with x at 2 and offsets within 0.1 it stays between 1.9 and 2.1.
        self->transform().SetLocalPosition(self->origin + RandomIn(self->xJitter, self->yJitter, self->zJitter));
        co_await nh::WaitSeconds(self->rate);
        co_await nh::NextFrame();
    }
}

nh::Routine JitterRotation(nh::Ref<JitterRot> self) {
    if (!self) co_return;
    // Ends tweens left on the transform, such as the settling turn that Stop starts, which would
    // otherwise pull against the first new turn.
    nh::Tweens::KillTarget(self->transform());
    while (self) {
        nh::TweenLocalRotate(self->transform(), self->origin + RandomIn(self->xJitter, self->yJitter, self->zJitter),
                             self->rate);
        co_await nh::WaitSeconds(self->rate);
        co_await nh::NextFrame();
    }
}

} // namespace

void FlickerObjectToggle::Start() {
    if (playOnAwake)
        flickerRoutine = nh::Scheduler::RunLinked(ToggleTargets(nh::Ref<FlickerObjectToggle>(this)), *this,
                                                  nh::Segment::Update, "Flicker");
}

void FlickerObjectToggle::Play() {
    if (nh::Scheduler::IsRunning(flickerRoutine)) return;
    flickerRoutine = nh::Scheduler::RunLinked(ToggleTargets(nh::Ref<FlickerObjectToggle>(this)), *this);
}

void FlickerObjectToggle::Stop() { nh::Scheduler::Kill(flickerRoutine); }

void FlickerObjectToggle::End() {
    // The routine goes before the targets are set, since its next step would switch them again.
    Stop();
    StopAllRoutines();
    SetActive(target1, false);
    SetActive(target2, true);
}

void FlickerObject::Start() {
    if (playOnAwake) Play();
}

// A second routine beside a running one could never be stopped (the handle names only the newer), so
// Play leaves a running flicker alone.
void FlickerObject::Play() {
    if (nh::Scheduler::IsRunning(flickerRoutine)) return;
    flickerRoutine =
        nh::Scheduler::RunLinked(FlickerTarget(nh::Ref<FlickerObject>(this)), *this, nh::Segment::Update, "Flicker");
}

void FlickerObject::Stop() { nh::Scheduler::Kill(flickerRoutine); }

void BlinkObject::Start() {
    blinkRoutine =
        nh::Scheduler::RunLinked(BlinkOwnObject(nh::Ref<BlinkObject>(this)), *this, nh::Segment::Update, "Blinker");
}

void Jitter::OnEnable() {
    // The origin is read at each enabling, so an object moved while disabled jitters about its new
    // place.
    origin = transform().localPosition();
    nh::Scheduler::Kill(jitterRoutine);
    jitterRoutine =
        nh::Scheduler::RunLinked(JitterPosition(nh::Ref<Jitter>(this)), *this, nh::Segment::Update, "MenuJitter");
}

// Deactivating the object ends the jitter; so does disabling the component, so that enabling it again
// starts one jitter, not a second beside the first.
void Jitter::OnDisable() { nh::Scheduler::Kill(jitterRoutine); }

void JitterRot::Start() {
    origin = transform().localEulerAngles();
    if (playOnAwake) Play();
}

void JitterRot::Play() {
    // The old timer goes too, or it would cut the new run short: with jitterTime 5 and a second
    // Play at 3 s, the rattle ends at 8 s, not 5.
    nh::Scheduler::Kill(stopRoutine);
    nh::Scheduler::Kill(jitterRoutine);
    jitterRoutine = nh::Scheduler::RunLinked(JitterRotation(nh::Ref<JitterRot>(this)), *this);
    if (jitterTime > 0) {
        nh::Ref<JitterRot> self(this);
        // The delayed call is not given the component to link to, so it holds a Ref and does
        // nothing if the component is gone by then.
        stopRoutine = nh::Scheduler::CallDelayed(jitterTime, [self] {
            if (JitterRot* jitter = self.Get()) jitter->Stop();
        });
    }
    startEvent.Invoke();
}

void JitterRot::Stop() {
    stopEvent.Invoke();
    nh::Scheduler::Kill(stopRoutine); // a stop by hand cancels the automatic one
    nh::Scheduler::Kill(jitterRoutine);
    // The turn in progress is ended before the settling one starts, so that two tweens do not
    // drive the same rotation.
    nh::Tweens::KillTarget(transform());
    nh::TweenLocalRotate(transform(), origin, rate);
}
