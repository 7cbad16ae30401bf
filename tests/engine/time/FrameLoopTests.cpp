/*
 * Steps a world by chosen frame times and checks what runs in a frame, in which order, and what
 * the clocks say. Components, routines and phase hooks append their names to one shared trace,
 * which is compared with the expected sequence. The other tests count fixed steps or read Time
 * after stepping, with a fixed step of 0.035 s and a largest frame step of 0.1 s. Time left over
 * from one frame carries into the next, so the order of the Step calls within a test matters.
 */
#include <gtest/gtest.h>

#include "engine/object/World.h"
#include "engine/time/Scheduler.h"
#include "engine/time/Time.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

using FrameLoop = WorldFixture;

// Shared by the whole file, so a test that reads it has to clear it first.
std::vector<std::string> trace;

struct Probe : Component {
    void Start() override { trace.push_back("Start"); }
    void FixedUpdate() override { trace.push_back("FixedUpdate"); }
    void Update() override { trace.push_back("Update"); }
    void LateUpdate() override { trace.push_back("LateUpdate"); }
};

// The name is taken by value because the routine outlives the call that made it. The kind must be
// 0, 1 or 2: with another number the loop would never wait and would not give control back.
// Waiting comes before the push, so starting a tracer leaves nothing in the trace.
Routine Tracer(std::string name, int kind) {
    while (true) {
        if (kind == 0) co_await NextFrame();
        if (kind == 1) co_await NextFixedStep();
        if (kind == 2) co_await EndOfFrame();
        trace.push_back(name);
    }
}

TEST_F(FrameLoop, OneFrameRunsItsPhasesInOrder) {
    trace.clear();
    auto& probe = Make().AddComponent<Probe>();
    probe.StartRoutine(Tracer("frame routine", 0));
    probe.StartRoutine(Tracer("fixed wait", 1));
    probe.StartRoutine(Tracer("end of frame", 2));
    // Waits for the next frame like the first tracer, but in the fixed segment, so it resumes
    // after FixedUpdate instead of after Update.
    Scheduler::Run(Tracer("physics routine", 0), Segment::FixedUpdate);
    const std::pair<FramePhase, const char*> phases[] = {{FramePhase::Input, "Input"},
                                                         {FramePhase::PhysicsSimulate, "Simulate"},
                                                         {FramePhase::PhysicsCallbacks, "Contacts"},
                                                         {FramePhase::Navigation, "Navigation"},
                                                         {FramePhase::Tweens, "Tweens"},
                                                         {FramePhase::Animation, "Animation"},
                                                         {FramePhase::Render, "Render"},
                                                         {FramePhase::Visibility, "Visibility"}};
    // Each hook keeps its own copy of the name.
    for (const auto& [phase, name] : phases) world().AddHook(phase, [n = std::string(name)] { trace.push_back(n); });
    trace.clear();
    // Exactly one fixed step long, so the physics phases appear once in the trace.
    Step(0.035f);
    EXPECT_EQ(trace,
              (std::vector<std::string>{"Input", "Start", "FixedUpdate", "physics routine", "fixed wait", "Simulate",
                                        "Contacts", "Update", "frame routine", "Navigation", "Tweens", "Animation",
                                        "LateUpdate", "Render", "Visibility", "end of frame"}));
}

TEST_F(FrameLoop, FixedStepsFollowScaledTimeCappedAtTheLargestFrameStep) {
    struct Counter : Component {
        int steps = 0;
        void FixedUpdate() override { ++steps; }
    };
    auto& counter = Make().AddComponent<Counter>();
    Step(0.035f);
    // The step uses up the whole 0.035 s and leaves nothing to carry over.
    EXPECT_EQ(counter.steps, 1);
    Step(1.0f); // capped at 0.1 s: two steps, with 0.03 s carried over
    EXPECT_EQ(counter.steps, 3);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.1f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 1.0f);
    // At scale 0 the five frames add no scaled time, and the 0.03 s already carried is kept for
    // the next test step.
    world().SetTimeScale(0);
    StepFrames(5, 0.035f);
    EXPECT_EQ(counter.steps, 3);
    world().SetTimeScale(2);
    Step(0.035f); // 0.07 scaled + 0.03 carried = 0.1: two steps
    EXPECT_EQ(counter.steps, 5);
}

TEST_F(FrameLoop, ClocksSplitScaledUnscaledAndRealTime) {
    world().SetTimeScale(0.5f);
    // Four frames of 0.05 s make 0.2 s unscaled and, at half speed, 0.1 s scaled.
    StepFrames(4, 0.05f);
    EXPECT_NEAR(Time::time(), 0.1f, 1e-5);
    EXPECT_NEAR(Time::unscaledTime(), 0.2f, 1e-5);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 0.2, 1e-5);
    EXPECT_EQ(Time::frameCount(), 4u);
}

TEST_F(FrameLoop, InsideAFixedStepDeltaTimeIsTheFixedStep) {
    struct Reader : Component {
        float seen = 0;
        void FixedUpdate() override { seen = Time::deltaTime(); }
    };
    auto& reader = Make().AddComponent<Reader>();
    // Room for one fixed step with 0.015 s left. FixedUpdate sees 0.035 while it runs, and the
    // frame's own 0.05 is back afterwards.
    Step(0.05f);
    EXPECT_FLOAT_EQ(reader.seen, 0.035f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.05f);
}

TEST_F(FrameLoop, FrameSettingsAreRecordedForTheWindow) {
    Application::SetTargetFrameRate(30);
    QualitySettings::SetVSyncCount(2);
    EXPECT_EQ(world().targetFrameRate, 30);
    EXPECT_EQ(world().vSyncCount, 2);
}

TEST_F(FrameLoop, AQuitAskedForByTheGameIsLeftForTheAppsLoopToSee) {
    EXPECT_FALSE(Application::quitRequested());
    Application::Quit();
    // Quit only raises a flag on the world. The Step that follows still runs as usual and must not
    // clear it.
    EXPECT_TRUE(world().quitRequested);
    Step(0.05f);
    EXPECT_TRUE(Application::quitRequested()) << "the world plays on until the app's loop stops";
}

} // namespace
} // namespace nh::test
