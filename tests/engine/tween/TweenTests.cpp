/*
 * Plays tweens by stepping the world, mostly in frames of 0.1 s, and checks the values they write
 * and the callbacks they fire. A tween reads and writes through a getter and a setter, or works on
 * a transform, and takes its start value when it begins to play and not when it is made. Handles
 * can be kept to pause, complete or kill a tween, and they go dead once it has ended. Sequences
 * place tweens, pauses and callbacks on one timeline. Tests that compare values along the way
 * mostly ask for the linear ease, because the default is curved.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/object/Transform.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "tests/support/WorldFixture.h"

namespace nh {
namespace {

class TweenTest : public test::WorldFixture {
protected:
    // Shared by the tweens of a test, so one tween starts from wherever the last one left it.
    float value = 0;
    // Both functions reach the fixture through this, so the tween must not be stepped after the
    // fixture is gone.
    Tween FloatTo(float end, float duration) {
        return Tween::To([this] { return value; }, [this](float v) { value = v; }, end, duration);
    }
};

TEST(EaseTest, EveryEaseStartsAtZeroAndEndsAtOne) {
    // Relies on the enum running without gaps from Linear up to Custom, which is left out.
    for (int e = int(Ease::Linear); e < int(Ease::Custom); ++e) {
        SCOPED_TRACE(e);
        EXPECT_FLOAT_EQ(EaseValue(Ease(e), 0.0f), 0.0f);
        EXPECT_FLOAT_EQ(EaseValue(Ease(e), 1.0f), 1.0f);
    }
    // Halfway through, OutQuad gives 1 - 0.5 x 0.5 = 0.75 and InQuad 0.5 x 0.5 = 0.25.
    EXPECT_FLOAT_EQ(EaseValue(Ease::OutQuad, 0.5f), 0.75f);
    EXPECT_FLOAT_EQ(EaseValue(Ease::InQuad, 0.5f), 0.25f);
    EXPECT_GT(EaseValue(Ease::OutBack, 0.7f), 1.0f); // overshoots
    EXPECT_LT(EaseValue(Ease::InBack, 0.2f), 0.0f);
}

TEST_F(TweenTest, LinearTweenReachesEndAndCompletesOnce) {
    int completed = 0, killed = 0;
    Tween t = FloatTo(10, 1).SetEase(Ease::Linear).OnComplete([&] { ++completed; }).OnKill([&] { ++killed; });
    StepFrames(5, 0.1f);
    EXPECT_NEAR(value, 5, 1e-4);
    EXPECT_TRUE(t.IsPlaying());
    // Runs to 1.5 s for a tween of 1 s, so that a second completion would show up in the counters.
    StepFrames(10, 0.1f);
    EXPECT_FLOAT_EQ(value, 10);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(killed, 1);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
    FloatTo(1, 1);
    StepFrames(5, 0.1f);
    EXPECT_NEAR(value, 0.75f, 1e-4);
}

TEST_F(TweenTest, DelayHoldsTheStartUntilItPasses) {
    value = 2;
    FloatTo(4, 1).SetDelay(1).SetEase(Ease::Linear);
    // At 0.9 s the delay is not over yet and nothing has been written.
    StepFrames(9, 0.1f);
    EXPECT_FLOAT_EQ(value, 2);
    value = 3; // the start is read when the delay ends
    // At 1.5 s the tween has played for half its length, from the new start 3 towards 4, which
    // gives 3.5.
    StepFrames(6, 0.1f);
    EXPECT_NEAR(value, 3.5f, 1e-4);
}

TEST_F(TweenTest, LoopsRestartYoyoAndIncrement) {
    struct Case {
        LoopType type;
        float atHalfOfSecondLoop;
        float atEnd;
    };
    // The checks fall at 1.5 s and 2.5 s. Restart climbs from 0 again, Yoyo is on its way back
    // from 10, and Incremental goes on from 10 towards 20.
    for (Case c : {Case{LoopType::Restart, 5, 10}, Case{LoopType::Yoyo, 5, 0}, Case{LoopType::Incremental, 15, 20}}) {
        value = 0;
        int steps = 0;
        // The callback refers to a counter local to this pass, so the tween has to be over before
        // the pass ends. Its two loops take 2 s and 2.5 s are stepped.
        FloatTo(10, 1).SetEase(Ease::Linear).SetLoops(2, c.type).OnStepComplete([&] { ++steps; });
        StepFrames(15, 0.1f);
        EXPECT_NEAR(value, c.atHalfOfSecondLoop, 1e-3) << int(c.type);
        StepFrames(10, 0.1f);
        EXPECT_NEAR(value, c.atEnd, 1e-3) << int(c.type);
        EXPECT_EQ(steps, 2);
    }
}

TEST_F(TweenTest, EndlessLoopsRunUntilKilled) {
    Tween t = FloatTo(1, 0.5f).SetLoops(-1, LoopType::Yoyo);
    StepFrames(100, 0.1f);
    EXPECT_TRUE(t.IsActive());
    // 100 frames of 0.1 s make 10 s, which is 20 loops of half a second.
    EXPECT_EQ(t.CompletedLoops(), 20);
    t.Kill();
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, KillWithoutCompletingStaysWhereItIsAndWithCompletingJumpsToEnd) {
    int completed = 0;
    Tween a = FloatTo(10, 1).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
    StepFrames(3, 0.1f);
    a.Kill();
    EXPECT_NEAR(value, 3, 1e-4);
    EXPECT_EQ(completed, 0);

    Tween b = FloatTo(20, 1).OnComplete([&] { ++completed; });
    // Killed before it has played a single frame, it must still write its end value and report
    // completion.
    b.Kill(true);
    EXPECT_FLOAT_EQ(value, 20);
    EXPECT_EQ(completed, 1);
    b.Kill(true); // a dead handle ignores calls
    b.Complete();
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, KillAndCompleteByIdAndTarget) {
    GameObject& go = Make("door");
    TweenMoveX(go.transform(), 5, 1).SetId("move");
    // Has the same target as the move but no id, so completing "move" leaves it running and
    // KillTarget finds just this one.
    TweenScale(go.transform(), 2, 1);
    float other = 0;
    // Ids can be numbers as well as strings. This tween has no target, so only its id can reach
    // it.
    Tween::To([&] { return other; }, [&](float v) { other = v; }, 1, 1).SetId(7);
    EXPECT_TRUE(Tweens::IsTweening("move"));
    EXPECT_TRUE(Tweens::IsTweening(7));
    EXPECT_EQ(Tweens::Complete("move"), 1);
    EXPECT_FLOAT_EQ(go.transform().position().x, 5);
    EXPECT_EQ(Tweens::KillTarget(go.transform()), 1);
    EXPECT_FALSE(Tweens::IsTweening(go.transform()));
    EXPECT_EQ(Tweens::Kill(7), 1);
    EXPECT_EQ(Tweens::activeCount(), 0);
}

TEST_F(TweenTest, PauseKeepsItsPlaceAndPlayGoesOn) {
    Tween t = FloatTo(10, 1).SetEase(Ease::Linear);
    StepFrames(2, 0.1f);
    t.Pause();
    EXPECT_TRUE(t.IsActive());
    EXPECT_FALSE(t.IsPlaying());
    // The pause lasts half a second, yet play goes on from 0.2 s and reaches 4 after two more
    // frames.
    StepFrames(5, 0.1f);
    EXPECT_NEAR(value, 2, 1e-4);
    t.Play();
    StepFrames(2, 0.1f);
    EXPECT_NEAR(value, 4, 1e-4);
}

TEST_F(TweenTest, ScaledTweensStandStillAtTimeScaleZeroWhileUnscaledOnesRun) {
    float unscaled = 0;
    FloatTo(1, 1).SetEase(Ease::Linear);
    // SetUpdate(true) moves this tween to unscaled time, so half of its second passes although the
    // scale is 0.
    Tween::To([&] { return unscaled; }, [&](float v) { unscaled = v; }, 1, 1).SetEase(Ease::Linear).SetUpdate(true);
    world().SetTimeScale(0);
    StepFrames(5, 0.1f);
    EXPECT_FLOAT_EQ(value, 0);
    EXPECT_NEAR(unscaled, 0.5f, 1e-4);
}

TEST_F(TweenTest, DestroyedTargetEndsTheTweenQuietly) {
    GameObject& go = Make("lamp");
    int completed = 0;
    Tween t = TweenMoveY(go.transform(), 3, 1).OnComplete([&] { ++completed; });
    Step(0.1f);
    // From here on the tween has no transform to write to. It has to end without touching it and
    // without calling OnComplete.
    world().DestroyImmediate(go);
    StepFrames(20, 0.1f);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(completed, 0);
}

TEST_F(TweenTest, CompletionCallbackMayDestroyItsOwnTarget) {
    GameObject& go = Make("crate");
    bool done = false;
    TweenMove(go.transform(), {1, 2, 3}, 0.2f).OnComplete([&] {
        // The target disappears while its own tween is still being handled, so nothing may use the
        // transform after this callback returns.
        world().DestroyImmediate(go);
        done = true;
    });
    StepFrames(5, 0.1f);
    EXPECT_TRUE(done);
    EXPECT_EQ(Tweens::activeCount(), 0);
}

TEST_F(TweenTest, RelativeSpeedBasedAndSnapping) {
    GameObject& go = Make();
    go.transform().SetLocalPosition({1, 0, 0});
    // Relative makes the end 1 + 4 = 5, and speed-based turns the 2 from seconds into units a
    // second. The last argument of the move rounds what is written to whole numbers.
    Tween t = TweenLocalMove(go.transform(), {4, 0, 0}, 2, true).SetRelative().SetSpeedBased().SetEase(Ease::Linear);
    Step(0.1f);
    EXPECT_FLOAT_EQ(t.Duration(), 2.0f); // 4 units at 2 units a second
    StepFrames(7, 0.1f);                 // at 2.6 after 0.8 s: snapped to 3
    EXPECT_FLOAT_EQ(go.transform().localPosition().x, 3);
    StepFrames(20, 0.1f);
    EXPECT_FLOAT_EQ(go.transform().localPosition().x, 5);
}

TEST_F(TweenTest, RotationTakesTheShortWayOrGoesBeyond360) {
    GameObject& a = Make("a");
    GameObject& b = Make("b");
    // 270 degrees is the same orientation as -90, so the short way turns backwards and is at -45
    // halfway.
    TweenLocalRotate(a.transform(), {0, 270, 0}, 1).SetEase(Ease::Linear);
    // In this mode the two full turns are really made, and halfway it has turned 360 degrees.
    TweenLocalRotate(b.transform(), {0, 720, 0}, 1, RotateMode::FastBeyond360).SetEase(Ease::Linear);
    StepFrames(5, 0.1f);
    EXPECT_TRUE(a.transform().localRotation() == Quaternion::Euler(0, -45, 0));
    EXPECT_TRUE(b.transform().localRotation() == Quaternion::Euler(0, 360, 0));
    StepFrames(6, 0.1f);
    EXPECT_TRUE(a.transform().localRotation() == Quaternion::Euler(0, 270, 0));
}

TEST_F(TweenTest, RelativeRotationTwiceTurnsTwice) {
    GameObject& go = Make();
    TweenLocalRotate(go.transform(), {0, 90, 0}, 0.2f).SetRelative();
    StepFrames(3, 0.1f);
    // Added to the rotation that the finished first tween left, 90 + 90 = 180, and not to the
    // original one.
    TweenLocalRotate(go.transform(), {0, 90, 0}, 0.2f).SetRelative();
    StepFrames(3, 0.1f);
    EXPECT_TRUE(go.transform().localRotation() == Quaternion::Euler(0, 180, 0));
}

TEST_F(TweenTest, ShakeMovesAroundTheStartAndComesBack) {
    GameObject& go = Make();
    go.transform().SetLocalPosition({1, 1, 1});
    TweenShakePosition(go.transform(), 1, 0.5f, 10, 90, false, true).SetEase(Ease::Linear);
    float farthest = 0;
    for (int i = 0; i < 9; ++i) {
        Step(0.1f);
        const float d = Vector3::Distance(go.transform().localPosition(), {1, 1, 1});
        // The strength of 0.5 applies to each axis, so the farthest point is the corner of a cube
        // at 0.5 times the square root of 3.
        EXPECT_LE(d, 0.5f * 1.7321f + 1e-4f);
        farthest = std::max(farthest, d);
    }
    // Without this a shake that never moved would pass the upper limit above.
    EXPECT_GT(farthest, 0.05f);
    StepFrames(2, 0.1f);
    EXPECT_TRUE(go.transform().localPosition() == Vector3(1, 1, 1));
}

TEST_F(TweenTest, SequenceTimesAppendJoinIntervalAndCallbacks) {
    float other = 0;
    std::vector<std::string> calls;
    Sequence s = Sequence::Create();
    // The timeline: the first tween from 0 to 1 s with the joined one from 0 to 0.5 s beside it,
    // the interval to 1.5 s, the callback at that point, then the last tween to 2.5 s.
    // InsertCallback takes an absolute time, so "quarter" comes at 0.25 s although it is added
    // last.
    s.Append(FloatTo(1, 1).SetEase(Ease::Linear))
        .Join(Tween::To([&] { return other; }, [&](float v) { other = v; }, 2, 0.5f).SetEase(Ease::Linear))
        .AppendInterval(0.5f)
        .AppendCallback([&] { calls.push_back("after interval"); })
        .Append(FloatTo(3, 1).SetEase(Ease::Linear))
        .InsertCallback(0.25f, [&] { calls.push_back("quarter"); });
    s.OnComplete([&] { calls.push_back("done"); });
    EXPECT_FLOAT_EQ(s.Duration(), 2.5f);
    StepFrames(5, 0.1f);
    EXPECT_NEAR(value, 0.5f, 1e-4);
    EXPECT_NEAR(other, 2, 1e-4);
    EXPECT_EQ(calls, std::vector<std::string>{"quarter"});
    StepFrames(10, 0.1f); // 1.5 s: end of the interval
    EXPECT_NEAR(value, 1, 1e-4);
    EXPECT_EQ(calls.size(), 2u);
    StepFrames(5, 0.1f); // the last tween starts from where the first one ended
    EXPECT_NEAR(value, 2, 1e-3);
    // Goes to 2.6 s, a little past the end, so that rounding in the summed frame times cannot
    // leave the sequence unfinished.
    StepFrames(6, 0.1f);
    EXPECT_FLOAT_EQ(value, 3);
    EXPECT_EQ(calls, (std::vector<std::string>{"quarter", "after interval", "done"}));
}

TEST_F(TweenTest, ALoopingSequenceOfTwoTweensPlaysBothAgainEachLoop) {
    Sequence s = Sequence::Create();
    // Both tweens work on the same value, so in the second loop each must play again from its own
    // start, 0 for the first and 1 for the second.
    s.Append(FloatTo(1, 1).SetEase(Ease::Linear)).Append(FloatTo(0, 1).SetEase(Ease::Linear));
    s.SetLoops(-1, LoopType::Restart);
    StepFrames(5, 0.1f);
    EXPECT_NEAR(value, 0.5f, 1e-3) << "the first swing";
    StepFrames(10, 0.1f);
    EXPECT_NEAR(value, 0.5f, 1e-3) << "the swing back";
    StepFrames(10, 0.1f);
    EXPECT_NEAR(value, 0.5f, 1e-3) << "the first swing again, in the second loop";
    StepFrames(10, 0.1f);
    EXPECT_NEAR(value, 0.5f, 1e-3) << "and back again";
    // The value 0.5 lies on both swings and cannot tell them apart. At 3.7 s the swing back reads
    // 1 - 0.7 = 0.3, where a swing up would read 0.7.
    StepFrames(2, 0.1f);
    EXPECT_NEAR(value, 0.3f, 1e-3);
    EXPECT_TRUE(s.IsPlaying());
}

TEST_F(TweenTest, KillingASequenceStopsItsTweens) {
    Sequence s = Sequence::Create();
    // The handle stays with the test, which can then see that the sequence ended the tween it had
    // taken in.
    Tween inner = FloatTo(1, 1).SetEase(Ease::Linear);
    s.Append(inner);
    StepFrames(3, 0.1f);
    s.Kill();
    StepFrames(5, 0.1f);
    EXPECT_NEAR(value, 0.3f, 1e-4);
    EXPECT_FALSE(inner.IsActive());
}

TEST_F(TweenTest, CallbacksMayStartAndKillTweens) {
    Tween second;
    // The new tween is made while the finished one is still being handled, and its handle goes
    // into a variable that outlives the callback.
    FloatTo(1, 0.1f).OnComplete([&] { second = FloatTo(5, 0.1f).SetEase(Ease::Linear); });
    Step(0.1f);
    EXPECT_TRUE(second.IsActive());
    Tween killer = Tween::Delay(0.05f).OnComplete([&] { second.Kill(); });
    Step(0.1f);
    EXPECT_FALSE(second.IsActive());
    EXPECT_FALSE(killer.IsActive());
}

TEST_F(TweenTest, FixedTweensStepWithThePhysics) {
    FloatTo(1, 0.35f).SetUpdate(TweenUpdate::Fixed).SetEase(Ease::Linear);
    Step(0.07f); // two fixed steps of 0.035 s
    // Two fixed steps cover 0.07 of 0.35 s, a fifth of the way.
    EXPECT_NEAR(value, 0.2f, 1e-3);
}

} // namespace
} // namespace nh
