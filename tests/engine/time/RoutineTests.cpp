/*
 * Drives coroutine routines through the scheduler and checks when they resume, wait, pause and
 * end. A routine runs up to its first wait inside the call that starts it and then goes on as the
 * world is stepped, so a counting routine reads 1 before any Step. Most tests pass local variables
 * by reference into a routine and read them between steps. Routines started through a component
 * end with its object's activity, while those started on the scheduler run until they finish or
 * are killed, unless they are linked to an object.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/object/World.h"
#include "engine/time/Scheduler.h"
#include "engine/time/Time.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

using Routines = WorldFixture;

// Never ends by itself. The count is one for the start plus one for each resume, and the
// referenced int has to outlive the routine.
Routine CountFrames(int& steps) {
    while (true) {
        ++steps;
        co_await NextFrame();
    }
}

Routine WaitThenMark(float seconds, bool& done) {
    co_await WaitSeconds(seconds);
    done = true;
}

Routine WaitRealThenMark(float seconds, bool& done) {
    co_await WaitRealSeconds(seconds);
    done = true;
}

class Owner : public Component {};

TEST_F(Routines, FirstStepRunsInsideTheStartCall) {
    int steps = 0;
    Scheduler::Run(CountFrames(steps));
    EXPECT_EQ(steps, 1);
    Step();
    EXPECT_EQ(steps, 2);
}

TEST_F(Routines, ZeroSecondWaitResumesNextFrame) {
    bool done = false;
    // A wait of zero still gives up control, so the flag is not set within the starting call.
    Scheduler::Run(WaitThenMark(0.f, done));
    EXPECT_FALSE(done);
    Step();
    EXPECT_TRUE(done);
}

TEST_F(Routines, RoutineStartedDuringAFrameWaitsForTheNextOneToContinue) {
    struct Starter : Component {
        int steps = 0;
        bool started = false;
        void Update() override {
            // Frame routines resume after Update in the same frame, so one started here must be
            // held back, or it would count 2 at once.
            if (!started) StartRoutine(CountFrames(steps));
            started = true;
        }
    };
    auto& starter = Make().AddComponent<Starter>();
    Step();
    EXPECT_EQ(starter.steps, 1);
    Step();
    EXPECT_EQ(starter.steps, 2);
}

TEST_F(Routines, TimeScaleZeroFreezesScaledWaitsButNotRealOnes) {
    bool scaled = false, real = false;
    Scheduler::Run(WaitThenMark(0.1f, scaled));
    Scheduler::Run(WaitRealThenMark(0.1f, real));
    world().SetTimeScale(0);
    // Ten frames make 0.35 s of real time, well over the 0.1 s wait, but no scaled time.
    StepFrames(10, 0.035f);
    EXPECT_FALSE(scaled);
    EXPECT_TRUE(real);
    world().SetTimeScale(1);
    // 3 x 0.035 = 0.105 s, just past the scaled wait that has not moved until now.
    StepFrames(3, 0.035f);
    EXPECT_TRUE(scaled);
}

TEST_F(Routines, NegativeTimeScaleIsRejected) {
    world().SetTimeScale(-1);
    EXPECT_EQ(Time::timeScale(), 1.f);
    EXPECT_TRUE(log.Contains("Time scale"));
}

TEST_F(Routines, PauseKeepsTheRemainingWait) {
    bool done = false;
    RoutineHandle h = Scheduler::Run(WaitThenMark(0.1f, done));
    StepFrames(2, 0.035f); // 0.07 s gone, 0.03 s left
    Scheduler::Pause(h);
    // These 0.7 s would finish the wait many times over if pausing did not stop its clock.
    StepFrames(20, 0.035f);
    EXPECT_FALSE(done);
    EXPECT_TRUE(Scheduler::IsPaused(h));
    Scheduler::Resume(h);
    EXPECT_FALSE(done);
    // Takes the remaining 0.03 s down to 0.01 s, and the next step of the same length ends the
    // wait.
    Step(0.02f);
    EXPECT_FALSE(done);
    Step(0.02f);
    EXPECT_TRUE(done);
}

TEST_F(Routines, KillByTagEndsOnlyThatTag) {
    int a = 0, b = 0, c = 0;
    Scheduler::Run(CountFrames(a), "Stamina");
    Scheduler::Run(CountFrames(b), "Stamina");
    Scheduler::Run(CountFrames(c), "Footsteps");
    // Killing returns how many routines it ended, which shows that the one tagged "Footsteps" was
    // not among them.
    EXPECT_EQ(Scheduler::KillTag("Stamina"), 2);
    Step();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(c, 2);
    EXPECT_EQ(Scheduler::KillAll(), 1);
    Step();
    EXPECT_EQ(c, 2);
}

TEST_F(Routines, LinkedRoutineEndsWithoutTouchingItsDestroyedObject) {
    GameObject& go = Make("linked");
    int steps = 0;
    RoutineHandle h = Scheduler::RunLinked(CountFrames(steps), go);
    // Destroy is put off to the end of the frame, so the routine still gets its step in the frame
    // that follows.
    world().Destroy(go);
    Step();
    EXPECT_EQ(steps, 2); // the destroy lands at the end of this frame
    Step();
    EXPECT_EQ(steps, 2);
    EXPECT_FALSE(Scheduler::IsRunning(h));
}

TEST_F(Routines, DeactivationStopsComponentRoutinesButDisablingDoesNot) {
    GameObject& go = Make();
    auto& owner = go.AddComponent<Owner>();
    int steps = 0;
    RoutineHandle h = owner.StartRoutine(CountFrames(steps));
    // Disabling the component leaves the routine alone. Deactivating the object ends it for good,
    // and activating the object again does not bring it back.
    owner.SetEnabled(false);
    Step();
    EXPECT_EQ(steps, 2);
    go.SetActive(false);
    Step();
    EXPECT_EQ(steps, 2);
    EXPECT_FALSE(Scheduler::IsRunning(h));
    go.SetActive(true);
    Step();
    EXPECT_EQ(steps, 2);
}

TEST_F(Routines, StartingOnAnInactiveObjectLogsAndStartsNothing) {
    GameObject& go = Make("sleeper");
    auto& owner = go.AddComponent<Owner>();
    go.SetActive(false);
    int steps = 0;
    EXPECT_FALSE(owner.StartRoutine(CountFrames(steps)));
    // Calling a routine function only builds the routine. Its body has not run at all when the
    // start is refused, so the count is 0 and not 1.
    EXPECT_EQ(steps, 0);
    EXPECT_TRUE(log.Contains("sleeper"));
}

Routine Inner(std::vector<int>& trace) {
    trace.push_back(2);
    co_await NextFrame();
    trace.push_back(3);
}

Routine Outer(std::vector<int>& trace) {
    trace.push_back(1);
    // The awaited routine starts at once, within the same step. When it ends, this one goes on in
    // that very step, so 3 and 4 are recorded in one frame.
    co_await Inner(trace);
    trace.push_back(4);
    co_await NextFrame();
    trace.push_back(5);
}

TEST_F(Routines, AwaitingARoutineRunsItInlineAndContinuesWhenItEnds) {
    std::vector<int> trace;
    Scheduler::Run(Outer(trace));
    EXPECT_EQ(trace, (std::vector<int>{1, 2}));
    Step();
    EXPECT_EQ(trace, (std::vector<int>{1, 2, 3, 4}));
    Step();
    EXPECT_EQ(trace, (std::vector<int>{1, 2, 3, 4, 5}));
}

Routine WaitOn(RoutineHandle other, bool& done) {
    co_await WaitFor(other);
    done = true;
}

TEST_F(Routines, WaitingForAnotherRoutineEndsWhenItIsKilled) {
    int steps = 0;
    bool done = false;
    RoutineHandle counter = Scheduler::Run(CountFrames(steps));
    Scheduler::Run(WaitOn(counter, done));
    StepFrames(3);
    EXPECT_FALSE(done);
    Scheduler::Kill(counter);
    // The kill itself does not run the waiting routine, which notices on its next turn.
    Step();
    EXPECT_TRUE(done);
}

Routine UntilFlag(const bool& flag, int& resumedAtFrame) {
    // The predicate reads the caller's bool through the reference, so a change made between frames
    // is seen at the next check.
    co_await WaitUntil([&] { return flag; });
    resumedAtFrame = static_cast<int>(Time::frameCount());
}

TEST_F(Routines, PredicateWaitIsCheckedOncePerFrame) {
    bool flag = false;
    int frame = -1;
    Scheduler::Run(UntilFlag(flag, frame));
    StepFrames(3);
    EXPECT_EQ(frame, -1);
    flag = true;
    Step();
    // Frames 1 to 3 found the flag false. It is raised between frames and seen in frame 4.
    EXPECT_EQ(frame, 4);
}

Routine PhysicsTicks(int& ticks) {
    while (true) {
        ++ticks;
        co_await NextFrame();
    }
}

TEST_F(Routines, PhysicsSegmentRoutinesStepOncePerFixedStep) {
    int ticks = 0;
    Scheduler::Run(PhysicsTicks(ticks), Segment::FixedUpdate);
    // The first run happens in the starting call even for the fixed segment. Two fixed steps then
    // bring the count to 3.
    EXPECT_EQ(ticks, 1);
    Step(0.07f); // two fixed steps of 0.035 s
    EXPECT_EQ(ticks, 3);
    Step(0.01f); // none
    EXPECT_EQ(ticks, 3);
}

TEST_F(Routines, DelayedCallFiresOnceAfterItsTime) {
    int calls = 0;
    Scheduler::CallDelayed(0.1f, [&] { ++calls; });
    StepFrames(2, 0.035f);
    EXPECT_EQ(calls, 0);
    // Goes on far beyond the 0.1 s, to 0.245 s in total, to show that the call does not repeat.
    StepFrames(5, 0.035f);
    EXPECT_EQ(calls, 1);
}

Routine Throws() {
    co_await NextFrame();
    // Thrown after a wait, so it comes out while the scheduler is resuming the routine and not in
    // the starting call. It must not escape from Step.
    throw std::runtime_error("boom");
}

TEST_F(Routines, AnExceptionEndsTheRoutineWithALogLine) {
    RoutineHandle h = Scheduler::Run(Throws());
    Step();
    EXPECT_FALSE(Scheduler::IsRunning(h));
    EXPECT_TRUE(log.Contains("boom"));
}

// The handle is taken by reference because Run returns it only after the first part of the body
// has run. By the second part the caller's variable has been filled in.
Routine SelfKilling(RoutineHandle& self, int& steps) {
    ++steps;
    co_await NextFrame();
    ++steps;
    // The kill does not cut the body short here: it runs on to the next wait and is not resumed
    // from there.
    Scheduler::Kill(self);
    co_await NextFrame();
    ++steps;
}

TEST_F(Routines, ARoutineCanKillItself) {
    RoutineHandle self;
    int steps = 0;
    self = Scheduler::Run(SelfKilling(self, steps));
    StepFrames(3);
    EXPECT_EQ(steps, 2);
    EXPECT_FALSE(Scheduler::IsRunning(self));
}

Routine Trace(std::vector<std::string>& trace, std::string name, int frames) {
    for (int i = 0; i < frames; ++i) {
        trace.push_back(name);
        co_await NextFrame();
    }
}

TEST_F(Routines, StoppingOneComponentsRoutinesLeavesEveryOtherRoutineRunning) {
    auto& a = Make("a").AddComponent<Owner>();
    GameObject& bObject = Make("b");
    auto& b = bObject.AddComponent<Owner>();
    std::vector<std::string> trace;
    // Started interleaved, and one of a's ends on its own first, so the owners' lists mix.
    a.StartRoutine(Trace(trace, "a1", 100));
    b.StartRoutine(Trace(trace, "b1", 100));
    // With a single round this one ends during the first Step, which takes an entry out of the
    // middle of a's routines.
    a.StartRoutine(Trace(trace, "a2", 1));
    Scheduler::Run(Trace(trace, "s", 100));
    a.StartRoutine(Trace(trace, "a3", 100));
    b.StartRoutine(Trace(trace, "b2", 100));
    Step();
    trace.clear();
    a.StopAllRoutines();
    Step();
    EXPECT_EQ(trace, (std::vector<std::string>{"b1", "s", "b2"}));
    trace.clear();
    bObject.SetActive(false);
    // The new routine records "a4" once on starting, before the frame, and again after "s" in the
    // frame, as it was started last.
    a.StartRoutine(Trace(trace, "a4", 100));
    Step();
    EXPECT_EQ(trace, (std::vector<std::string>{"a4", "s", "a4"}));
    // What remains is "s" and "a4", since deactivating b's object ended both of its routines.
    EXPECT_EQ(world().routines().RunningCount(), 2u);
}

// Runs `action` when the routine's frame is destroyed, as a routine's locals' destructors do.
struct OnFrameEnd {
    std::function<void()> action;
    // The action runs once per object destroyed, so a copy of this struct would run it again.
    ~OnFrameEnd() { action(); }
};

Routine EndsWith(std::function<void()> action, int& steps) {
    // Built in place in the routine's frame before the first wait, so stopping the routine at any
    // later point runs the action.
    OnFrameEnd end{std::move(action)};
    while (true) {
        ++steps;
        co_await NextFrame();
    }
}

TEST_F(Routines, DestructorsOfAStoppedRoutineMayStopAndStartOthers) {
    auto& owner = Make().AddComponent<Owner>();
    int first = 0, sibling = 0, started = 0;
    RoutineHandle siblingHandle, startedHandle;
    // The action runs in the middle of StopAllRoutines. It kills a sibling that the same call is
    // also stopping and starts a routine with no owner, which must survive. It captures locals by
    // reference, so those have to exist until the owner's routines are stopped.
    owner.StartRoutine(EndsWith(
        [&] {
            Scheduler::Kill(siblingHandle);
            startedHandle = Scheduler::Run(CountFrames(started));
        },
        first));
    siblingHandle = owner.StartRoutine(CountFrames(sibling));
    owner.StopAllRoutines();
    EXPECT_FALSE(Scheduler::IsRunning(siblingHandle));
    EXPECT_TRUE(Scheduler::IsRunning(startedHandle));
    Step();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(sibling, 1);
    // One count from starting inside the destructor and one from the Step. The stopped routines
    // stay at 1.
    EXPECT_EQ(started, 2);
}

TEST_F(Routines, RoutineStartedByAnotherResumesBeforeItInTheNextFrame) {
    std::vector<std::string> trace;
    // The trace comes in as a parameter and not as a capture, since a coroutine made from a lambda
    // reads captures through the lambda object, which may be gone when it resumes.
    auto starter = [](std::vector<std::string>& log) -> Routine {
        log.push_back("starter");
        // This start is complete, first run included, before the starter reaches its own wait, and
        // the next frame keeps that order.
        Scheduler::Run(Trace(log, "started", 2));
        co_await NextFrame();
        log.push_back("starter");
    };
    Scheduler::Run(starter(trace));
    Step();
    EXPECT_EQ(trace, (std::vector<std::string>{"starter", "started", "started", "starter"}));
}

// A frame far larger than the pooled sizes, and a small one, each keeping its locals across waits
// while routines come and go around them.
Routine Holds(int size, int& sum) {
    std::vector<int> heapValues(static_cast<size_t>(size), 1);
    // The array lives in the routine's frame and makes it at least 8 KB with four-byte ints. Its
    // first and last elements are read after two waits to show that the frame was not overwritten.
    std::array<int, 2048> frameValues{};
    frameValues.fill(2);
    co_await NextFrame();
    co_await NextFrame();
    sum = frameValues[0] + frameValues[2047] + static_cast<int>(heapValues.size());
}

TEST_F(Routines, FramesAreReusedAfterTheirRoutinesEndAndKeepTheirLocals) {
    for (int round = 0; round < 3; ++round) {
        std::vector<int> counts(200, 0);
        std::vector<RoutineHandle> handles;
        for (int& count : counts) handles.push_back(Scheduler::Run(CountFrames(count)));
        int sum = 0;
        Scheduler::Run(Holds(10, sum));
        // Ends every second routine before any frame has run, leaving gaps among the ones that
        // continue.
        for (size_t i = 0; i < handles.size(); i += 2) Scheduler::Kill(handles[i]);
        StepFrames(2);
        // 2 + 2 from the ends of the array plus 10 heap values.
        EXPECT_EQ(sum, 14);
        EXPECT_EQ(counts[0], 1);
        EXPECT_EQ(counts[1], 3);
        // Half of the 200 counters are left. The large routine ended in the second frame and is
        // not counted, and each round starts with nothing running.
        EXPECT_EQ(Scheduler::KillAll(), 100);
    }
}

} // namespace
} // namespace nh::test
