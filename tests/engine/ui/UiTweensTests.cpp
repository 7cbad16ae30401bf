/*
 * Runs three linear tweens side by side, on a slider's value, a rectangle's anchored position and
 * a canvas group's alpha, and checks where each has arrived.
 */
#include <gtest/gtest.h>

#include "engine/ui/Canvas.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiTweens.h"
#include "tests/engine/ui/UiFixture.h"

namespace nh::test {
namespace {

using UiTweens = UiFixture;

TEST_F(UiTweens, SliderAnchorAndAlphaFollowTheirTweens) {
    Canvas& canvas = MakeCanvas();
    RectTransform& rect = MakeRect(canvas, {0, 0}, {100, 20});
    auto& slider = rect.gameObject().AddComponent<Slider>();
    auto& group = canvas.gameObject().AddComponent<CanvasGroup>();
    int changes = 0;
    slider.onValueChanged.AddListener([&](float) { ++changes; });
    TweenValue(slider, 1, 0.2f).SetEase(Ease::Linear);
    TweenAnchorPos(rect, {50, 10}, 0.2f).SetEase(Ease::Linear);
    TweenFade(group, 0, 0.2f).SetEase(Ease::Linear);
    // Five steps of 0.05 s make 0.25 s, just past the 0.2 s the tweens last, so the end values can
    // be checked.
    StepFrames(5, 0.05f);
    EXPECT_FLOAT_EQ(slider.value, 1);
    EXPECT_GT(changes, 0);
    EXPECT_NEAR(rect.anchoredPosition.x, 50, 1e-3);
    EXPECT_NEAR(group.alpha, 0, 1e-3);
}

} // namespace
} // namespace nh::test
