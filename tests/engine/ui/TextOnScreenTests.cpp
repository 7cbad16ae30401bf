/*
 * Draws one white label on black through the renderer and counts the bright pixels inside and
 * outside the label's rectangle. Bounds on the counts take the place of a stored picture, so small
 * differences in how glyphs are drawn do not matter.
 */
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/WindowTestFixture.h"

namespace nh::test {
namespace {

using TextOnScreen = WindowRenderTest;

// The whole path from a Text component to pixels: layout, glyph atlas, overlay list, GL back end.
TEST_F(TextOnScreen, ALabelDrawsItsGlyphsOverTheCameraPicture) {
    auto image = Draw([&] {
        UiSystem::Of(World::Current()).SetScreenSize({160, 120});
        Camera& camera = Make("Camera").AddComponent<Camera>();
        camera.clearFlags = CameraClearFlags::SolidColor;
        camera.backgroundColor = Color::black();
        GameObject& canvasObject = Make("Canvas");
        canvasObject.AddComponent<Canvas>();
        GameObject& label = Make("Label", &canvasObject.transform());
        RectTransform& rect = label.AddComponent<RectTransform>();
        // With all three at the corner, position and size give the rectangle directly: x 10 to
        // 150, y 40 to 80. On a screen 120 high that leaves 40 above and below, so the check holds
        // whichever end the rows are counted from.
        rect.anchorMin = rect.anchorMax = rect.pivot = {0, 0};
        rect.anchoredPosition = {10, 40};
        rect.sizeDelta = {140, 40};
        Text& text = label.AddComponent<Text>();
        text.text = "HOUSE";
        text.fontSize = 32;
        text.color = Color::white();
        StepFrames(2);
    });
    // Comes before the check of the picture, so that a skipped draw is reported as skipped and not
    // as a failure.
    if (!skipped_.empty()) GTEST_SKIP() << skipped_;
    ASSERT_TRUE(image);
    int lit = 0, litOutside = 0;
    for (int y = 0; y < image->height(); ++y)
        for (int x = 0; x < image->width(); ++x) {
            const bool bright = image->GetPixel(x, y).r > 0.5f;
            const bool inside = x >= 10 && x < 150 && y >= 40 && y < 80;
            if (bright) (inside ? lit : litOutside) += 1;
        }
    EXPECT_GT(lit, 100);          // strokes of five capital letters at 32 px
    EXPECT_LT(lit, 140 * 40 / 2); // glyphs, not a filled box
    EXPECT_EQ(litOutside, 0);
}

} // namespace
} // namespace nh::test
