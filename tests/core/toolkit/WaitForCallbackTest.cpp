/*
 * Checks a wait object that a coroutine can co_await until outside code reports completion. Its
 * constructor runs the given starter at once and hands it a completion callback. Calling that
 * callback marks the wait done, stores a value in the typed form, and lets a suspended routine go
 * on at a later step.
 */
#include "core/toolkit/WaitForCallback.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/time/Scheduler.h"
#include "tests/support/WorldFixture.h"

namespace {

class WaitForCallbackTest : public nh::test::WorldFixture {};

TEST_F(WaitForCallbackTest, ARoutineStaysSuspendedUntilTheCallbackReportsTheEnd) {
    std::function<void()> finish;
    bool resumed = false;
    // The coroutine reaches its captures through this lambda object, so body must stay alive until
    // the routine has ended.
    auto body = [&]() -> nh::Routine {
        WaitForCallback wait([&](std::function<void()> done) { finish = std::move(done); });
        co_await wait;
        resumed = true;
    };
    nh::Scheduler::Run(body());
    ASSERT_TRUE(finish);
    StepFrames(3);
    EXPECT_FALSE(resumed);
    finish();
    Step();
    EXPECT_TRUE(resumed);
}

TEST_F(WaitForCallbackTest, WorkThatEndsAtOnceDoesNotSuspend) {
    bool resumed = false;
    auto body = [&]() -> nh::Routine {
        co_await WaitForCallback([](std::function<void()> done) { done(); });
        resumed = true;
    };
    nh::Scheduler::Run(body());
    // No Step comes first: Run executes the body up to its first real suspension, and here there
    // is none.
    EXPECT_TRUE(resumed);
}

TEST_F(WaitForCallbackTest, TheResultVariantKeepsTheReportedValue) {
    std::function<void(std::string)> finish;
    WaitForCallback<std::string> wait([&](std::function<void(std::string)> done) { finish = std::move(done); });
    EXPECT_FALSE(wait.done());
    finish("opened");
    EXPECT_TRUE(wait.done());
    EXPECT_EQ(wait.Result(), "opened");
}

TEST_F(WaitForCallbackTest, ACompletionAfterTheWaitIsGoneIsHarmlessAndFinishesNothingElse) {
    std::function<void()> finish;
    {
        WaitForCallback wait([&](std::function<void()> done) { finish = std::move(done); });
    }
    ASSERT_TRUE(finish);
    // The copy is needed because the next wait's starter overwrites finish.
    std::function<void()> stale = finish;
    stale(); // the completion keeps its own state: nothing freed is written
    WaitForCallback next([&](std::function<void()> done) { finish = std::move(done); });
    stale();
    EXPECT_FALSE(next.done()) << "an old completion finishes only its own wait";
    finish();
    EXPECT_TRUE(next.done());
}

} // namespace
