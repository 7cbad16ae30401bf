/*
 * Draws filters through a real window and checks the resulting pixels. Each test passes Shoot() a
 * background colour and a lambda that adds one filter to the camera; one frame is drawn and comes
 * back as a texture. The input is the same at every pixel, so structure in the picture can come
 * only from the filter. Where no window can be had, the fixture fills skipped_, and each test
 * checks that before it touches the image.
 */
#include <gtest/gtest.h>

#include "core/effects/CRT.h"
#include "core/effects/PixelNostalgia.h"
#include "core/effects/VHSPostProcessEffectModified.h"
#include "core/effects/cPrecision.h"
#include "engine/render/Camera.h"
#include "tests/support/WindowTestFixture.h"

// The retro filters' pictures from the OpenGL back end on Xvfb, over a camera that only clears to a
// flat colour, so every expected pixel follows from the filter's own arithmetic.
namespace nh::test {
namespace {

class RetroFiltersOnScreen : public WindowRenderTest {
protected:
    // The scene is built inside the callback, so the camera and filter are made when Draw() runs
    // it and not before. The returned pointer may be empty, which is why the callers test skipped_
    // first and then assert the image.
    template <class F>
    std::shared_ptr<Texture2D> Shoot(Color background, F&& addFilter) {
        return Draw([&] {
            Camera& camera = Make("Camera").AddComponent<Camera>();
            camera.clearFlags = CameraClearFlags::SolidColor;
            camera.backgroundColor = background;
            addFilter(camera.gameObject());
            StepFrames(1);
        });
    }
};

TEST_F(RetroFiltersOnScreen, ColourPrecisionCutsEachChannelToItsSteps) {
    // With 4 steps a channel becomes floor(c * 4) / 4: 0.3 gives 1.2 and so 0.25, 0.6 gives 2.4
    // and so 0.5, 0.9 gives 3.6 and so 0.75. Blue tells cutting from rounding, which would have
    // made it 1.0.
    auto image = Shoot({0.3f, 0.6f, 0.9f, 1}, [](GameObject& go) { go.AddComponent<cPrecision>().colorPrecision = 4; });
    if (!skipped_.empty()) GTEST_SKIP() << skipped_;
    ASSERT_TRUE(image);
    const Color c = image->GetPixel(80, 60);
    EXPECT_NEAR(c.r, 0.25f, 0.02f);
    EXPECT_NEAR(c.g, 0.5f, 0.02f);
    EXPECT_NEAR(c.b, 0.75f, 0.02f);
}

TEST_F(RetroFiltersOnScreen, OneBitDitherOfMidGreyIsACheckerOfCells) {
    auto image = Shoot({0.5f, 0.5f, 0.5f, 1}, [](GameObject& go) {
        auto& pixels = go.AddComponent<PixelNostalgia>();
        pixels.rBitDepth = pixels.gBitDepth = pixels.bBitDepth = 1;
        pixels.bayerIndex = 0; // 2 x 2 tile over cells of 4 x 4 pixels (a quarter of 160 x 120)
    });
    if (!skipped_.empty()) GTEST_SKIP() << skipped_;
    ASSERT_TRUE(image);
    // Starting at 2 and moving by 4 samples near the middle of each cell, clear of its edges. The
    // tile's entries 0 and 85 lie on one diagonal, 170 and 255 on the other, and mid grey falls
    // between the two pairs. So cells on a diagonal agree and those side by side are opposite, one
    // black and one white.
    for (int y = 2; y < 20; y += 4)
        for (int x = 2; x < 20; x += 4) {
            const float v = image->GetPixel(x, y).r;
            EXPECT_TRUE(v < 0.05f || v > 0.95f) << x << "," << y << ": " << v;
            EXPECT_NEAR(image->GetPixel(x + 4, y).r, 1.0f - v, 0.05f) << "neighbours differ";
            EXPECT_NEAR(image->GetPixel(x + 4, y + 4).r, v, 0.05f) << "diagonals match";
        }
}

TEST_F(RetroFiltersOnScreen, UnditheredPixelsRoundToTheNearestLevel) {
    auto image = Shoot({0.3f, 0.7f, 0.5f, 1}, [](GameObject& go) {
        auto& pixels = go.AddComponent<PixelNostalgia>();
        // One bit leaves a single step from 0 to 1, so 0.3 falls to 0 and 0.7 rises to 1.
        pixels.rBitDepth = pixels.gBitDepth = 1;
        pixels.bBitDepth = 2;
        pixels.doDithering = false;
    });
    if (!skipped_.empty()) GTEST_SKIP() << skipped_;
    ASSERT_TRUE(image);
    // With dithering off over a flat colour the position does not matter, so an arbitrary pixel
    // will do.
    const Color c = image->GetPixel(37, 91);
    EXPECT_NEAR(c.r, 0.0f, 0.02f);
    EXPECT_NEAR(c.g, 1.0f, 0.02f);
    EXPECT_NEAR(c.b, 2.0f / 3.0f, 0.02f); // 0.5 x 3 steps rounds to 2 of 3
}

TEST_F(RetroFiltersOnScreen, TextLookDrawsEachCellAsAGlyphOfItsBrightness) {
    auto image = Shoot({0.5f, 0.5f, 0.5f, 1}, [](GameObject& go) {
        auto& pixels = go.AddComponent<PixelNostalgia>();
        pixels.doAscii = true;
        pixels.doDithering = false;
        pixels.scalarSize = 0.05f; // cells of 20 x 20 pixels, each showing one 8 x 8 glyph
    });
    if (!skipped_.empty()) GTEST_SKIP() << skipped_;
    ASSERT_TRUE(image);
    int ink = 0, paper = 0;
    // At scale 0.05 the 160 x 120 picture has 8 x 6 cells. Columns and rows 40 to 59 cover exactly
    // the third cell each way, so the loop reads one whole glyph of 20 x 20 = 400 pixels.
    for (int y = 40; y < 60; ++y)
        for (int x = 40; x < 60; ++x) {
            const float v = image->GetPixel(x, y).r;
            if (v < 0.05f) ++paper;
            if (std::abs(v - 0.5f) < 0.05f) ++ink;
        }
    // A sum of 400 means that no pixel had an in-between value, so the glyph is scaled without
    // blurring. The two counts below rule out a cell that is solid or blank.
    EXPECT_EQ(ink + paper, 400) << "glyph pixels take the cell's colour, the rest is dark";
    EXPECT_GT(ink, 100);
    EXPECT_GT(paper, 100);
}

TEST_F(RetroFiltersOnScreen, CrtCurvesTheCornersAwayAndKeepsTheMiddle) {
    // White everywhere makes a loss of light visible: the corners fall outside the curved picture
    // and go dark. The middle is asked only to stay above 0.6, as the filter may dim it somewhat.
    auto image = Shoot(Color::white(), [](GameObject& go) { go.AddComponent<CRT>(); });
    if (!skipped_.empty()) GTEST_SKIP() << skipped_;
    ASSERT_TRUE(image);
    EXPECT_LT(image->GetPixel(0, 0).r, 0.05f);
    EXPECT_LT(image->GetPixel(159, 119).g, 0.05f);
    EXPECT_GT(image->GetPixel(80, 60).r, 0.6f);
}

TEST_F(RetroFiltersOnScreen, CrtWithoutShaderLeavesThePicture) {
    auto image = Shoot({0.2f, 0.4f, 0.6f, 1}, [](GameObject& go) { go.AddComponent<CRT>().curShader.clear(); });
    if (!skipped_.empty()) GTEST_SKIP() << skipped_;
    ASSERT_TRUE(image);
    // The corner is the telling place, since a working CRT filter darkens it; here it must keep
    // the background's blue.
    EXPECT_NEAR(image->GetPixel(0, 0).b, 0.6f, 0.02f);
}

TEST_F(RetroFiltersOnScreen, VhsTintsThePictureByItsColour) {
    auto image = Shoot(Color::white(), [](GameObject& go) {
        go.AddComponent<VHSPostProcessEffectModified>().VhsColor = {1, 0, 0, 1};
    });
    if (!skipped_.empty()) GTEST_SKIP() << skipped_;
    ASSERT_TRUE(image);
    // White times the red tint keeps red and drops green. The green bound is loose, so the effect
    // may add a little of its own.
    const Color c = image->GetPixel(80, 60);
    EXPECT_GT(c.r, 0.9f);
    EXPECT_LT(c.g, 0.3f);
}

} // namespace
} // namespace nh::test
