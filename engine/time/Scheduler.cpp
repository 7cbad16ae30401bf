/*
 * Starts and controls coroutines that belong to no object, by passing each call to the routine
 * runner of the current world. The two timed calls first wrap plain callbacks in small coroutines,
 * so that timers are paused, tagged and killed through the same handles as other routines. No
 * state is kept here: the world is looked up at each call, so a handle has to be used while the
 * world that gave it is current.
 */
#include "engine/time/Scheduler.h"

#include "engine/object/World.h"

namespace nh {

namespace {
RoutineRunner& Runner() { return World::Current().routines(); }

Routine Delayed(float seconds, std::function<void()> action) {
    // The wait happens even when no action is given, so the routine stays running for the full
    // time either way.
    co_await WaitSeconds(seconds);
    if (action) action();
}

// Parameters are taken by value so that they live in the coroutine frame. The lambda below refers
// to them and is called again after each co_await, when the caller's own arguments may be gone.
Routine Continuous(float seconds, std::function<void()> action, std::function<void()> done, Segment segment) {
    const Clocks& clocks = World::Current().clocks();
    auto now = [&] {
        return segment == Segment::FixedUpdate      ? clocks.fixedTime
               : segment == Segment::RealtimeUpdate ? clocks.realtime
                                                    : clocks.time;
    };
    // Seconds are measured on the segment's own clock. Started at 10 with 0.5 seconds, the action
    // runs at once and then each step while the clock reads below 10.5. With zero or less the loop
    // is skipped and `done` runs straight away.
    const double end = now() + seconds;
    while (now() < end) {
        if (action) action();
        co_await NextFrame();
    }
    if (done) done();
}
} // namespace

RoutineHandle Scheduler::Run(Routine routine, Segment segment, std::string_view tag) {
    return Runner().Start(std::move(routine), {segment, tag, {}, {}});
}

RoutineHandle Scheduler::RunLinked(Routine routine, const Object& linked, Segment segment, std::string_view tag) {
    // The link is passed as a handle, not as a pointer to the object.
    return Runner().Start(std::move(routine), {segment, tag, {}, linked.handle()});
}

RoutineHandle Scheduler::CallDelayed(float seconds, std::function<void()> action, Segment segment,
                                     std::string_view tag) {
    return Run(Delayed(seconds, std::move(action)), segment, tag);
}

RoutineHandle Scheduler::CallContinuously(float seconds, std::function<void()> action, std::function<void()> done,
                                          Segment segment, std::string_view tag) {
    // The segment goes in twice: the coroutine picks its clock by it and the runner steps the
    // routine in it. The two have to agree, or the end would be measured on another clock than the
    // one that drives the steps.
    return Run(Continuous(seconds, std::move(action), std::move(done), segment), segment, tag);
}

bool Scheduler::IsRunning(RoutineHandle handle) { return Runner().IsRunning(handle); }
void Scheduler::Kill(RoutineHandle handle) { Runner().Kill(handle); }
int Scheduler::KillTag(std::string_view tag) { return Runner().KillTag(tag); }
int Scheduler::KillAll() { return Runner().KillAllSchedulerRoutines(); }
void Scheduler::Pause(RoutineHandle handle) { Runner().Pause(handle); }
void Scheduler::Resume(RoutineHandle handle) { Runner().Resume(handle); }
int Scheduler::PauseTag(std::string_view tag) { return Runner().PauseTag(tag); }
int Scheduler::ResumeTag(std::string_view tag) { return Runner().ResumeTag(tag); }
bool Scheduler::IsPaused(RoutineHandle handle) { return Runner().IsPaused(handle); }

} // namespace nh
