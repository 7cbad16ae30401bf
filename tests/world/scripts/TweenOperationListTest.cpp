/*
 * Checks that a list of move, turn and scale steps runs in order with the right waits, and that
 * its routine ends when it should. MakeList builds an object with the list and leaves it to the
 * test to call Play, after which the test steps the world to chosen times or lets TimeToEnd count
 * the frames until no routine runs. Each step is written as type, target, wait, duration, ease and
 * whether the target is relative. Since ends are detected through the world's routine count, a
 * test must have no other routines running.
 */
#include "world/scripts/TweenOperationList.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

using Op = TweenOperationList::tweenOperation;
using Type = TweenOperationList::tweenOperation::OperationType;

// One object with a list of steps, stepped in 10 ms frames.
class TweenOperationListTest : public WorldFixture {
protected:
    // Frames of exactly 1/64 s, so that whole seconds fall on frames.
    static constexpr float Dt = 1.0f / 64;
    // The world owns the object, and `list` points only to the component made last. After
    // ResetWorld or Destroy a test must call this again before using `list` or mover().
    TweenOperationList& MakeList(std::vector<Op> steps, float startDelay, bool loop = false) {
        GameObject& object = Make("Mover");
        list = &object.AddComponent<TweenOperationList>();
        list->operations = std::move(steps);
        // The start delay is a range, and equal ends make it a fixed time that the timelines can
        // rely on.
        list->startDelay = {startDelay, startDelay};
        list->loop = loop;
        return *list;
    }
    Transform& mover() { return list->transform(); }
    // Seconds until no routine runs, or -1 when one still does after `limit`.
    float TimeToEnd(float limit) {
        float elapsed = 0;
        while (world().routines().RunningCount() > 0 && elapsed < limit) {
            Step(Dt);
            elapsed += Dt;
        }
        // A result of 0 means nothing was running at the call, so a check for more than 0 demands
        // both that a run was still going and that it ended within the limit.
        return world().routines().RunningCount() > 0 ? -1 : elapsed;
    }
    void Run(float seconds) { StepSeconds(seconds, Dt); }

    TweenOperationList* list = nullptr;
};

void ExpectNear(Vector3 got, Vector3 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-3f) << what;
}

TEST_F(TweenOperationListTest, AListWithoutLoopEndsAfterItsStartDelayItsStepsAndOneFrame) {
    MakeList({{Type::Postion, {1, 0, 0}, 1, 2, Ease::Linear, false},
              {Type::Postion, {1, 2, 0}, 1, 2, Ease::Linear, false},
              {Type::Postion, {1, 2, 3}, 1, 2, Ease::Linear, false}},
             0.5f)
        .Play();
    // The timeline: start delay 0.5, then each step waits 1 s and moves over 2 s.
    struct Sample {
        float at;
        Vector3 position;
    } timeline[] = {{1.45f, {0, 0, 0}}, {3.55f, {1, 0, 0}}, {4.45f, {1, 0, 0}}, {6.55f, {1, 2, 0}}, {9.55f, {1, 2, 3}}};
    // The moves run from 1.5 to 3.5, 4.5 to 6.5 and 7.5 to 9.5 s. Samples lie 0.05 s before a move
    // starts or after one ends, so a wait or a duration of the wrong length shows up as a
    // position.
    float now = 0;
    for (const Sample& s : timeline) {
        Run(s.at - now);
        now = s.at;
        SCOPED_TRACE(testing::Message() << "at " << s.at << " s");
        ExpectNear(mover().position(), s.position, "position");
    }
    EXPECT_LT(world().routines().RunningCount(), 1u) << "the routine ended by 9.5 s and a frame";
}

TEST_F(TweenOperationListTest, TheListEndsNineSecondsAndAFrameAfterItsStartDelay) {
    MakeList({{Type::Postion, {1, 0, 0}, 1, 2}, {Type::Scale, {2, 2, 2}, 1, 2}, {Type::Rotation, {0, 90, 0}, 1, 2}},
             0.25f)
        .Play();
    // The sum is 9.25 s or 592 frames, and one more makes 593. Dt is exact in binary and adds up
    // without drift, so a tolerance of half a frame fixes the frame count exactly.
    EXPECT_NEAR(TimeToEnd(20), 0.25f + 9.0f + Dt, Dt / 2);
    ExpectNear(mover().localScale(), {2, 2, 2}, "scale");
    EXPECT_NEAR(mover().eulerAngles().y, 90.0f, 0.01f);
}

TEST_F(TweenOperationListTest, RelativeStepsTurnAndMoveFromWhereverTheObjectIs) {
    struct Case {
        Type type;
        Vector3 target;
        Vector3 startPosition, startEuler;
        Vector3 endPosition, endEuler;
    } cases[] = {
        {Type::Rotation, {0, 90, 0}, {0, 0, 0}, {0, 30, 0}, {0, 0, 0}, {0, 120, 0}},
        {Type::Rotation, {0, -45, 0}, {0, 0, 0}, {0, 10, 0}, {0, 0, 0}, {0, 325, 0}},
        {Type::Postion, {0, 1, 0}, {2, 0, 5}, {0, 0, 0}, {2, 1, 5}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "target " << c.target.x << "," << c.target.y << "," << c.target.z);
        ResetWorld();
        MakeList({{c.type, c.target, 0, 1, Ease::Linear, true}}, 0);
        // The pose is set before Play because a relative step adds its target to where the object
        // stands.
        mover().SetPosition(c.startPosition);
        mover().SetEulerAngles(c.startEuler);
        list->Play();
        ASSERT_GT(TimeToEnd(5), 0);
        ExpectNear(mover().position(), c.endPosition, "position");
        ExpectNear(mover().eulerAngles(), c.endEuler, "rotation");
    }
}

TEST_F(TweenOperationListTest, ALoopRunsItsStepsAgainWithoutTheStartDelay) {
    // Relative moves add up, one metre a loop; a loop is a frame for the zero delay, 1 s and a frame.
    MakeList({{Type::Postion, {1, 0, 0}, 0, 1, Ease::Linear, true}}, 2.0f, true).Play();
    Run(2.0f);
    EXPECT_NEAR(mover().position().x, 0.0f, 1e-4f) << "still in the start delay";
    // The two extra frames make a loop 1.03125 s. The tolerance of 0.05 m below leaves room for
    // small shifts within a pass.
    const float loop = 1.0f + 2 * Dt;
    for (int loops = 1; loops <= 3; ++loops) {
        // If the 2 s start delay came again, x would still be 1 at the second check.
        Run(loop);
        EXPECT_NEAR(mover().position().x, float(loops), 0.05f) << loops << " loops, no second start delay";
    }
    EXPECT_EQ(world().routines().RunningCount(), 1u);
    // The flag is read again while the list runs, so the current pass finishes and no new one
    // begins. Little more than a second is needed, well inside the limit of 3.
    list->loop = false;
    EXPECT_GT(TimeToEnd(3), 0) << "clearing loop ends the run after its pass";
}

TEST_F(TweenOperationListTest, PlayOnEnableStartsARunAndASecondPlayRunsBesideIt) {
    GameObject& object = Make("Mover");
    object.SetActive(false);
    auto& steps = object.AddComponent<TweenOperationList>();
    steps.playOnEnable = true;
    steps.operations = {{Type::Postion, {1, 0, 0}, 0, 1, Ease::Linear, true}};
    Step(Dt);
    EXPECT_EQ(world().routines().RunningCount(), 0u);
    object.SetActive(true);
    EXPECT_EQ(world().routines().RunningCount(), 1u);
    Run(0.5f);
    steps.Play();
    EXPECT_EQ(world().routines().RunningCount(), 2u);
    // The first run started at 0 and ends just after 1 s, the second started at 0.5 and ends just
    // after 1.5 s. The checks at 1.1 and 1.7 s each follow one of these ends.
    Run(0.6f);
    EXPECT_EQ(world().routines().RunningCount(), 1u) << "the first run ends on its own time";
    Run(0.6f);
    EXPECT_EQ(world().routines().RunningCount(), 0u);
}

TEST_F(TweenOperationListTest, DestroyingTheObjectEndsItsRunsAndAnEmptyListEndsAfterAFrame) {
    // This list loops, so within the limit below only the destruction of its object can end the
    // run.
    MakeList({{Type::Postion, {1, 0, 0}, 0, 1}}, 0, true).Play();
    Run(0.5f);
    world().Destroy(list->gameObject());
    EXPECT_GT(TimeToEnd(1), 0);

    MakeList({}, 0, false).Play();
    EXPECT_GT(TimeToEnd(1), 0);
}

} // namespace
} // namespace nh::test
