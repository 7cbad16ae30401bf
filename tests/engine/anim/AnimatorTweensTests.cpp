/*
 * Checks that a layer weight tween follows world time, cannot change the base layer, and ends with
 * its animator.
 */
#include "engine/anim/AnimatorTweens.h"
#include "tests/engine/anim/AnimatorTestFixture.h"

namespace nh::test {

TEST_F(AnimatorFixture, LayerWeightTweenFadesTheLayerAndLeavesTheBaseAlone) {
    Animator& a = MakeAnimator();
    const int hand = a.GetLayerIndex("Hand");
    Tween fade = TweenLayerWeight(a, hand, 1.0f, 0.5f).SetEase(Ease::Linear);
    TweenLayerWeight(a, 0, 0.0f, 0.5f);
    // 0.25 s of a linear 0.5 s fade gives weight 0.5.
    StepFrames(5, 0.05f);
    EXPECT_NEAR(a.GetLayerWeight(hand), 0.5f, 1e-4);
    StepFrames(6, 0.05f);
    EXPECT_FLOAT_EQ(a.GetLayerWeight(hand), 1.0f);
    EXPECT_FLOAT_EQ(a.GetLayerWeight(0), 1.0f);
    EXPECT_FALSE(fade.IsActive());

    Tween back = TweenLayerWeight(a, hand, 0.0f, 1.0f);
    Step(0.05f);
    // Destroyed mid-fade: the tween must become inactive by itself.
    world().Destroy(a.gameObject());
    StepFrames(2, 0.05f);
    EXPECT_FALSE(back.IsActive());
}

} // namespace nh::test
