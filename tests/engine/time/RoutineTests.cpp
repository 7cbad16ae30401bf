#include <gtest/gtest.h>

#include "engine/object/World.h"
#include "engine/time/Scheduler.h"
#include "engine/time/Time.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

using Routines = WorldFixture;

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
    StepFrames(10, 0.035f);
    EXPECT_FALSE(scaled);
    EXPECT_TRUE(real);
    world().SetTimeScale(1);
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
    StepFrames(20, 0.035f);
    EXPECT_FALSE(done);
    EXPECT_TRUE(Scheduler::IsPaused(h));
    Scheduler::Resume(h);
    EXPECT_FALSE(done);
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
    Step();
    EXPECT_TRUE(done);
}

Routine UntilFlag(const bool& flag, int& resumedAtFrame) {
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
    StepFrames(5, 0.035f);
    EXPECT_EQ(calls, 1);
}

Routine Throws() {
    co_await NextFrame();
    throw std::runtime_error("boom");
}

TEST_F(Routines, AnExceptionEndsTheRoutineWithALogLine) {
    RoutineHandle h = Scheduler::Run(Throws());
    Step();
    EXPECT_FALSE(Scheduler::IsRunning(h));
    EXPECT_TRUE(log.Contains("boom"));
}

Routine SelfKilling(RoutineHandle& self, int& steps) {
    ++steps;
    co_await NextFrame();
    ++steps;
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

} // namespace
} // namespace nh::test
