/*
 * Checks that a delayed call runs after its time and is dropped when its object is deactivated
 * first.
 */
#include "core/toolkit/CoroutineExtentions.h"

#include <gtest/gtest.h>

#include "tests/support/WorldFixture.h"

namespace {

class Host : public nh::Component {};

class CoroutineExtentionsTest : public nh::test::WorldFixture {};

TEST_F(CoroutineExtentionsTest, InvokeCallsAfterScaledSecondsAndStopsWithTheObject) {
    nh::GameObject& a = Make("a");
    nh::GameObject& b = Make("b");
    int calls = 0;
    CoroutineExtentions::Invoke(
        a.AddComponent<Host>(), [&] { ++calls; }, 0.2f);
    // Adds 10 rather than 1, so a final count of 1 shows that only a's call ran.
    CoroutineExtentions::Invoke(
        b.AddComponent<Host>(), [&] { calls += 10; }, 0.2f);
    StepSeconds(0.1f);
    EXPECT_EQ(calls, 0);
    b.SetActive(false);
    StepSeconds(0.2f);
    EXPECT_EQ(calls, 1);
}

} // namespace
