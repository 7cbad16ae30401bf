/*
 * Tests Delay, a component that runs callbacks after a time or a frame, and its WindDown flags.
 * Tests count callbacks while stepping the world by hand, with the time scale stopped where scaled
 * and real time must differ. Delay::i leads to the single shared instance: using it creates one
 * when there is none, while Get only looks.
 */
#include "core/toolkit/Delay.h"

#include <gtest/gtest.h>

#include "engine/time/Time.h"
#include "tests/support/WorldFixture.h"

namespace {

class DelayTest : public nh::test::WorldFixture {
protected:
    Delay& MakeDelay(const char* name = "Delay") { return Make(name).AddComponent<Delay>(); }
    int calls = 0;
    std::function<void()> Count() {
        return [this] { ++calls; };
    }
};

TEST_F(DelayTest, SecondsUnscaledWithNoTimeCallsBackInsideTheStartCall) {
    Delay& delay = MakeDelay();
    // Zero and negative times call back before the call returns, so no step is needed to reach 2.
    delay.SecondsUnscaled(0.0f, Count());
    delay.SecondsUnscaled(-1.0f, Count());
    EXPECT_EQ(calls, 2);
}

TEST_F(DelayTest, SecondsUnscaledCountsRealTimeWhateverTheTimeScale) {
    Delay& delay = MakeDelay();
    world().SetTimeScale(0.0f);
    delay.SecondsUnscaled(0.5f, Count());
    // Steps of 0.05 stop at 0.45 seconds, just short of the wait, and then go on to 0.55, just
    // past it.
    StepSeconds(0.45f, 0.05f);
    EXPECT_EQ(calls, 0);
    StepSeconds(0.1f, 0.05f);
    EXPECT_EQ(calls, 1);
}

TEST_F(DelayTest, SecondsStandsStillWhileTheTimeScaleIsZero) {
    Delay& delay = MakeDelay();
    world().SetTimeScale(0.0f);
    delay.Seconds(0.1f, Count());
    StepSeconds(2.0f);
    EXPECT_EQ(calls, 0);
    world().SetTimeScale(1.0f);
    StepSeconds(0.2f);
    EXPECT_EQ(calls, 1);
}

TEST_F(DelayTest, FramesAndOneFrameWaitExactlyOneFrame) {
    Delay& delay = MakeDelay();
    // The frame count makes no difference here: a request for 5 frames is done after one, just
    // like OneFrame.
    delay.Frames(5, Count());
    Delay::OneFrame(Count());
    EXPECT_EQ(calls, 0);
    Step();
    EXPECT_EQ(calls, 2);
}

TEST_F(DelayTest, OneFrameWithoutAnInstanceMakesOne) {
    ASSERT_EQ(Delay::i.Get(), nullptr);
    Delay::OneFrame(Count());
    ASSERT_NE(Delay::i.Get(), nullptr);
    Step();
    EXPECT_EQ(calls, 1);
}

TEST_F(DelayTest, EveryOperationReachedThroughTheInstanceMakesItWhenThereIsNone) {
    const std::function<void(Delay&, std::function<void()>)> operations[] = {
        [](Delay& d, std::function<void()> done) { d.Frames(1, std::move(done)); },
        [](Delay& d, std::function<void()> done) { d.Seconds(0.1f, std::move(done)); },
        [](Delay& d, std::function<void()> done) { d.SecondsUnscaled(0.1f, std::move(done)); },
    };
    for (const auto& operation : operations) {
        // Removes the instance the previous round made, so each operation has to create its own.
        if (Delay* old = Delay::i.Get()) nh::World::Current().DestroyImmediate(old->gameObject());
        ASSERT_EQ(Delay::i.Get(), nullptr);
        // Dereferencing Delay::i is what makes the instance; the Get checks before and after
        // don't.
        operation(*Delay::i, Count());
        ASSERT_NE(Delay::i.Get(), nullptr);
        StepSeconds(0.2f);
    }
    EXPECT_EQ(calls, 3);

    nh::World::Current().DestroyImmediate(Delay::i->gameObject());
    WindDown flag;
    Delay::i->WindDown(flag, 0.1f);
    EXPECT_TRUE(flag.isRunning());
    StepSeconds(0.2f);
    EXPECT_FALSE(flag.isRunning());
}

TEST_F(DelayTest, ASecondInstanceIsDestroyedAtOnceAndTheFirstKeepsServing) {
    Delay& first = MakeDelay("First");
    nh::GameObject& secondObject = Make("Second");
    nh::Ref<nh::GameObject> second(secondObject);
    secondObject.AddComponent<Delay>();
    EXPECT_FALSE(second);
    EXPECT_EQ(Delay::i.Get(), &first);
    Delay::OneFrame(Count());
    Step();
    EXPECT_EQ(calls, 1);
}

TEST_F(DelayTest, DisablingDropsPendingCallbacks) {
    Delay& delay = MakeDelay();
    delay.Seconds(0.1f, Count());
    // Disabling drops the wait for good instead of pausing it, so callers mustn't expect the
    // callback later.
    delay.SetEnabled(false);
    StepSeconds(0.5f);
    EXPECT_EQ(calls, 0);
}

TEST_F(DelayTest, WindDownHoldsTheFlagAndTheFirstToFinishClearsIt) {
    Delay& delay = MakeDelay();
    WindDown flag;
    EXPECT_FALSE(flag.isRunning());
    delay.WindDown(flag, 0.3f);
    EXPECT_TRUE(flag.isRunning());
    StepSeconds(0.2f);
    // The first ends at 0.3 seconds and the second at 0.5. At 0.35 the first has already cleared
    // the flag, and the second's end at 0.5 leaves it cleared.
    delay.WindDown(flag, 0.3f); // still running: set again, and the first one ends sooner
    StepSeconds(0.15f);
    EXPECT_FALSE(flag.isRunning());
    StepSeconds(0.3f);
    EXPECT_FALSE(flag.isRunning());
}

TEST_F(DelayTest, AWindDownOutlivingItsHolderStillEndsAndTheDelayServesOn) {
    Delay& delay = MakeDelay();
    WindDown copy;
    {
        WindDown flag;
        delay.WindDown(flag, 0.1f);
        copy = flag; // copies share the flag
    }
    EXPECT_TRUE(copy.isRunning());
    StepSeconds(0.3f);
    EXPECT_FALSE(copy.isRunning()) << "the wind-down ended after its first holder was gone";
    {
        WindDown gone;
        // The only holder goes away at the end of this scope while the wind-down is pending; its
        // end must neither log an error nor disturb the delay.
        delay.WindDown(gone, 0.1f);
    }
    delay.Seconds(0.2f, Count());
    StepSeconds(0.3f);
    EXPECT_EQ(calls, 1) << "a wind-down with no holder left does not stop the delay";
    EXPECT_EQ(log.Count(nh::LogLevel::Error), 0);
}

} // namespace
