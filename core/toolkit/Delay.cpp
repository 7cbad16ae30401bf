/*
 * Turns callbacks into small routines, one per kind of wait, and runs them on a single shared
 * component. Callers reach it through `i`: the arrow operator returns the recorded component or
 * creates one, and Awake does the recording before the operator returns. The routines belong to
 * that component, so OnDisable ends whatever is still waiting.
 */
#include "core/toolkit/Delay.h"

#include "engine/base/Log.h"
#include "engine/object/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Routine.h"
#include "engine/time/Time.h"

namespace {

nh::Routine AfterFrame(std::function<void()> callback) {
    co_await nh::NextFrame();
    callback();
}

nh::Routine AfterSeconds(float seconds, std::function<void()> callback) {
    co_await nh::WaitSeconds(seconds);
    callback();
}

nh::Routine AfterRealSeconds(float seconds, std::function<void()> callback) {
    // With 0.5 s asked at 10.0 the deadline is 10.5, and the first frame at or past it calls back.
    const double until = nh::Time::realtimeSinceStartup() + seconds;
    while (nh::Time::realtimeSinceStartup() < until) co_await nh::NextFrame();
    callback();
}

nh::Routine HoldFlag(WindDown windDown, float seconds) {
    windDown.SetRunning(true);
    co_await nh::WaitSeconds(seconds);
    windDown.SetRunning(false);
}

} // namespace

NH_REGISTER(Delay, "Delay");

Delay* DelayInstance::operator->() const {
    if (Delay* recorded = recorded_.Get()) return recorded;
    // Awake records the new component as the instance.
    return &nh::GameObject::Create("Delay").AddComponent<Delay>();
}

void Delay::Awake() {
    // A duplicate leaves before it can overwrite `recorded_`, so calls already waiting on the
    // first instance are undisturbed.
    if (Delay* existing = i.Get(); existing && existing != this) {
        world().DestroyImmediate(gameObject());
        return;
    }
    i.recorded_ = this;
    world().DontDestroyOnLoad(gameObject());
}

void Delay::OnDisable() { StopAllRoutines(); }

void Delay::OneFrame(std::function<void()> callback) {
    // Creating an instance needs a world, so with neither the callback is dropped and logged.
    if (!i.Get() && !nh::World::CurrentOrNull()) {
        nh::Log::Error("Delay.OneFrame: no world to run the callback in");
        return;
    }
    i->StartRoutine(AfterFrame(std::move(callback)));
}

void Delay::Frames(int, std::function<void()> callback) { StartRoutine(AfterFrame(std::move(callback))); }

void Delay::Seconds(float seconds, std::function<void()> callback) {
    StartRoutine(AfterSeconds(seconds, std::move(callback)));
}

void Delay::SecondsUnscaled(float seconds, std::function<void()> callback) {
    StartRoutine(AfterRealSeconds(seconds, std::move(callback)));
}

void Delay::WindDown(::WindDown windDown, float seconds) { StartRoutine(HoldFlag(std::move(windDown), seconds)); }
