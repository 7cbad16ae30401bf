/*
 * Checks the loop TickUtil::Update runs for a component: one call per frame, paused while the
 * component is disabled or its object inactive, and ended when the object is destroyed or the
 * routine killed. The tests step frames by hand and compare the tick count.
 */
#include "core/toolkit/TickUtil.h"

#include <gtest/gtest.h>

#include "engine/time/Scheduler.h"
#include "tests/support/WorldFixture.h"

namespace {

class Ticked : public nh::Component {};

class TickUtilTest : public nh::test::WorldFixture {
protected:
    int ticks = 0;
    nh::RoutineHandle Start(nh::Component& component) {
        // The tag lets a test kill the loop through the scheduler without its handle.
        return nh::Scheduler::Run(TickUtil::Update([this] { ++ticks; }, component), "Test");
    }
};

TEST_F(TickUtilTest, CallsOncePerFrameFromTheFrameAfterTheStart) {
    Ticked& c = Make().AddComponent<Ticked>();
    Start(c);
    EXPECT_EQ(ticks, 0);
    StepFrames(3);
    EXPECT_EQ(ticks, 3);
}

TEST_F(TickUtilTest, InactiveObjectOrDisabledComponentPausesTheCallsWithoutEndingTheLoop) {
    nh::GameObject& go = Make();
    Ticked& c = go.AddComponent<Ticked>();
    go.SetActive(false);
    // Started while the object is inactive: the loop waits instead of ending, and ticks once the
    // object is active.
    const nh::RoutineHandle loop = Start(c);
    StepFrames(3);
    EXPECT_EQ(ticks, 0);
    go.SetActive(true);
    StepFrames(2);
    EXPECT_EQ(ticks, 2);
    c.SetEnabled(false);
    StepFrames(2);
    EXPECT_EQ(ticks, 2);
    EXPECT_TRUE(nh::Scheduler::IsRunning(loop));
    c.SetEnabled(true);
    Step();
    EXPECT_EQ(ticks, 3);
}

TEST_F(TickUtilTest, DestroyingTheObjectEndsTheLoop) {
    nh::GameObject& go = Make();
    const nh::RoutineHandle loop = Start(go.AddComponent<Ticked>());
    Step();
    world().Destroy(go);
    StepFrames(2);
    EXPECT_EQ(ticks, 2); // the frame of the destroy still ticks; it is freed at the end of that frame
    EXPECT_FALSE(nh::Scheduler::IsRunning(loop));
}

TEST_F(TickUtilTest, KillingTheTagEndsTheLoop) {
    Start(Make().AddComponent<Ticked>());
    Step();
    // The count stays at the 1 from before the kill.
    nh::Scheduler::KillTag("Test");
    StepFrames(2);
    EXPECT_EQ(ticks, 1);
}

} // namespace
