/*
 * Steps a small world frame by frame and checks when tween tasks end and where they leave the
 * object they move. The fixture supplies a mover, a target and a graph context; a test creates a
 * task through Task, sets its parameters, and starts it with the first Tick. After that, Step
 * advances the world and Tick lets the task notice the result, so both are needed for a waiting
 * task to finish. Expected frame counts follow from the fixed frame length of 0.05 s.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/graph/GraphOwner.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Light.h"
#include "engine/time/Time.h"
#include "flow/tweens/TweenActions.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

class TweenActionsTest : public WorldFixture {
public:
    static constexpr float Frame = 0.05f;

    TweenActionsTest() {
        mover = &Make("Mover");
        GraphOwner& graphs = mover->AddComponent<GraphOwner>();
        // The graph must not start by itself; the tests tick the tasks directly.
        graphs.startOnEnable = false;
        context.owner = &graphs;
        context.agent = mover;
        target = &Make("Target");
        target->transform().SetPosition({4, 0, 0});
        target->transform().SetEulerAngles({0, 90, 0});
    }

    // The context is set before the task is handed out, so the caller just fills in parameters and
    // ticks. The context belongs to the fixture and outlives the task.
    template <class T>
    std::unique_ptr<T> Task() {
        auto task = std::make_unique<T>();
        task->SetContext(&context);
        return task;
    }
    // Frames as a graph runs them; returns the frames the task ran for.
    int RunToEnd(ActionTask& task, int limit = 200) {
        int frames = 0;
        // The limit keeps a task that does not end from hanging the test. A task that has already
        // finished gives 0 frames.
        while (task.isRunning() && frames < limit) {
            Step(Frame);
            task.Tick();
            ++frames;
        }
        return frames;
    }

    GameObject* mover = nullptr;
    GameObject* target = nullptr;
    GraphContext context;
};

TEST_F(TweenActionsTest, EachMemberReachesItsEndValueAfterDelayAndDuration) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<GraphTasks::TweenAction>(TweenActionsTest&)> make;
        std::function<float(TweenActionsTest&)> reading; // 0 at the start, 1 at the end
    };
    // The lambdas take the fixture as an argument and look up mover and target when called,
    // because both are replaced before each case.
    const Case cases[] = {
        {"TweenPositionLocal",
         [](TweenActionsTest& t) {
             auto task = t.Task<GraphTasks::TweenPositionLocal>();
             task->vector.SetLiteral({2, 0, 0});
             return task;
         },
         [](TweenActionsTest& t) { return t.mover->transform().localPosition().x / 2; }},
        {"TweenRotationLocal",
         [](TweenActionsTest& t) {
             auto task = t.Task<GraphTasks::TweenRotationLocal>();
             task->vector.SetLiteral({0, 90, 0});
             return task;
         },
         [](TweenActionsTest& t) { return t.mover->transform().localEulerAngles().y / 90; }},
        {"TweenTransform",
         [](TweenActionsTest& t) {
             auto task = t.Task<GraphTasks::TweenTransform>();
             task->Target.SetLiteral(&t.target->transform());
             task->Pos.SetLiteral(true);
             task->Rot.SetLiteral(true);
             task->PosOffset.SetLiteral({0, 1, 0});
             return task;
         },
         [](TweenActionsTest& t) { return t.mover->transform().position().x / 4; }},
        {"TweenLight",
         [](TweenActionsTest& t) {
             // Added here because the world, and any earlier light with it, was reset just before.
             // Intensity 0 makes the reading start at 0.
             t.mover->AddComponent<Light>().intensity = 0;
             auto task = t.Task<GraphTasks::TweenLight>();
             task->EndIntensity.SetLiteral(2.0f);
             return task;
         },
         [](TweenActionsTest& t) { return t.mover->GetComponent<Light>()->intensity / 2; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset ends the objects made so far, so mover, target and the context's owner and
        // agent are set again before a task is made.
        ResetWorld();
        mover = &Make("Mover");
        GraphOwner& graphs = mover->AddComponent<GraphOwner>();
        graphs.startOnEnable = false;
        context.owner = &graphs;
        context.agent = mover;
        target = &Make("Target");
        target->transform().SetPosition({4, 0, 0});
        target->transform().SetEulerAngles({0, 90, 0});

        auto task = c.make(*this);
        task->delay.SetLiteral(1.0f);
        task->duration.SetLiteral(0.5f);
        EXPECT_EQ(task->Tick(), Status::Running);
        // The delay of 1 s is 20 frames, so 19 frames, or 0.95 s, still lie within it.
        for (int i = 0; i < 19; ++i) Step(Frame), task->Tick();
        EXPECT_NEAR(c.reading(*this), 0.0f, 1e-4f) << "unchanged through the delay";
        // Now at 24 frames, or 1.2 s: 0.2 s into a tween of 0.5 s, which is 0.4 when linear.
        for (int i = 0; i < 5; ++i) Step(Frame), task->Tick();
        EXPECT_GT(c.reading(*this), 0.3f);
        EXPECT_LT(c.reading(*this), 0.7f) << "linear by default: about half way";
        // Delay and duration together take 30 frames, so 6 remain. The bound of 7 leaves one frame
        // for rounding.
        const int more = RunToEnd(*task);
        EXPECT_EQ(task->status(), Status::Success);
        EXPECT_LE(more, 7) << "ends at delay + duration";
        EXPECT_NEAR(c.reading(*this), 1.0f, 1e-3f);
    }
}

// With no distance to cover, the task succeeds in its first tick and holds no tween ids.
TEST_F(TweenActionsTest, ALocalTweenAlreadyAtItsValueEndsInItsExecuteStep) {
    mover->transform().SetLocalPosition({1, 2, 3});
    auto task = Task<GraphTasks::TweenPositionLocal>();
    task->vector.SetLiteral({1, 2, 3});
    EXPECT_EQ(task->Tick(), Status::Success);
    EXPECT_TRUE(task->ids().empty());
}

TEST_F(TweenActionsTest, TurningByAQuarterTwiceTurnsHalfWay) {
    for (int run = 0; run < 2; ++run) {
        auto task = Task<GraphTasks::TweenRotationLocal>();
        task->vector.SetLiteral({0, 90, 0});
        task->relative.SetLiteral(true);
        task->Tick();
        RunToEnd(*task);
    }
    // Two relative quarters add up to 180 degrees, which turns forward from +z to -z. An absolute
    // turn would stop at 90 in both runs and point along x.
    EXPECT_TRUE((mover->transform().forward() - Vector3{0, 0, -1}).magnitude() < 1e-3f);
}

TEST_F(TweenActionsTest, AWaitingTweenStoppedHalfwayStaysHalfway) {
    auto task = Task<GraphTasks::TweenTransform>();
    task->Target.SetLiteral(&target->transform());
    task->Pos.SetLiteral(true);
    task->duration.SetLiteral(1.0f);
    task->Tick();
    // Ten frames are 0.5 s of a 1 s tween, so x is near 2 of 4. The tolerance of 0.25 covers one
    // frame of movement, 0.2.
    for (int i = 0; i < 10; ++i) Step(Frame), task->Tick();
    task->Interrupt();
    const float halfway = mover->transform().position().x;
    EXPECT_NEAR(halfway, 2.0f, 0.25f);
    // Another 1.5 s would carry a tween that was still alive to its end at 4.
    StepFrames(30, Frame);
    EXPECT_FLOAT_EQ(mover->transform().position().x, halfway);
}

TEST_F(TweenActionsTest, ASpeedBasedTransformWaitsItsDurationWhileMovingAtThatSpeed) {
    auto task = Task<GraphTasks::TweenTransform>();
    task->Target.SetLiteral(&target->transform());
    task->Pos.SetLiteral(true);
    task->speedBased.SetLiteral(true);
    task->duration.SetLiteral(2.0f); // 2 units a second: the 4 units take 2 s
    task->Tick();
    const int frames = RunToEnd(*task);
    // Two frames of slack on the time. A frame covers 0.1 units at this speed, so 0.15 on the
    // position allows for one missing frame.
    EXPECT_NEAR(frames * Frame, 2.0f, 2 * Frame);
    EXPECT_NEAR(mover->transform().position().x, 4.0f, 0.15f);
}

TEST_F(TweenActionsTest, TheWaitFollowsGameTimeAtAnyTimeScale) {
    Time::SetTimeScale(0.5f);
    auto task = Task<GraphTasks::TweenTransform>();
    task->Target.SetLiteral(&target->transform());
    task->Pos.SetLiteral(true);
    task->duration.SetLiteral(0.5f);
    task->Tick();
    const int frames = RunToEnd(*task);
    // At half speed a frame adds 0.025 s of game time, so 0.5 s needs about 20 frames. A wait in
    // real time would end after 10, with the mover half way.
    EXPECT_GE(frames, 19);
    EXPECT_FLOAT_EQ(mover->transform().position().x, 4.0f) << "not stopped half way by a real-time wait";
}

TEST_F(TweenActionsTest, ATweenWhoseAgentIsDestroyedEndsWithoutFault) {
    auto task = Task<GraphTasks::TweenPositionLocal>();
    task->vector.SetLiteral({5, 0, 0});
    task->duration.SetLiteral(1.0f);
    task->Tick();
    Step(Frame);
    world().Destroy(*mover);
    // 40 frames are 2 s, well past the tween's end at 1 s, so its updates and its completion would
    // both fall after the agent is gone.
    StepFrames(40, Frame);
    task.reset(); // the task (and its graph) go after the agent
    SUCCEED();
}

TEST_F(TweenActionsTest, ANonWaitingTweenEndsAtOnceAndRunsOn) {
    auto task = Task<GraphTasks::TweenPositionLocal>();
    task->vector.SetLiteral({2, 0, 0});
    task->waitActionFinish.SetLiteral(false);
    EXPECT_EQ(task->Tick(), Status::Success);
    // The task is no longer ticked; stepping the world alone has to finish the tween, within 0.6
    // s.
    StepFrames(12, Frame);
    EXPECT_FLOAT_EQ(mover->transform().localPosition().x, 2.0f);
}

} // namespace
} // namespace nh::test
