/*
 * Checks the colour tables that Gamma builds as textures by reading their bytes after a step.
 * Changing gamma only sets a field; the next step notices the difference and rebuilds the tables,
 * so each test steps before it looks. When the table changes nothing, the effect reports that it
 * can be skipped.
 */
#include <gtest/gtest.h>

#include "core/effects/Gamma.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "tests/support/WorldFixture.h"

namespace {

class GammaTest : public nh::test::WorldFixture {
protected:
    Gamma& MakeGamma() {
        nh::GameObject& go = Make("PlayerCamera");
        go.AddComponent<nh::Camera>();
        return go.AddComponent<Gamma>();
    }
    // Each texel takes 4 bytes, red first, in rows of 256. Column 64 of row 2 starts at byte (2 *
    // 256 + 64) * 4 = 2304.
    static int Red(const Gamma& g, int x, int row = 0) { return g.rgbChannelTex->rgba()[(row * 256 + x) * 4]; }
};

TEST_F(GammaTest, GammaOneWithTheStraightCurveLeavesEveryChannelAsItIs) {
    Gamma& gamma = MakeGamma();
    Step();
    ASSERT_TRUE(gamma.rgbChannelTex);
    // Both ends and their neighbours are sampled, where rounding or an off-by-one would show
    // first.
    for (int x : {0, 1, 64, 128, 254, 255})
        for (int row = 0; row < 3; ++row) EXPECT_EQ(Red(gamma, x, row), x) << x << " row " << row;
    EXPECT_EQ(gamma.rgbChannelTex->width(), 256);
    EXPECT_EQ(gamma.rgbChannelTex->height(), 4);
    EXPECT_EQ(gamma.rgbChannelTex->wrapMode, nh::TextureWrapMode::Clamp);
    EXPECT_EQ(gamma.zCurveTex->height(), 1);
    EXPECT_EQ(gamma.filterMaterial().GetTexture("_RgbTex"), gamma.rgbChannelTex);
    EXPECT_FLOAT_EQ(gamma.filterMaterial().GetFloat("_Saturation"), 1.0f);
    EXPECT_TRUE(gamma.passesThrough()) << "a table that changes nothing costs no pass";
}

TEST_F(GammaTest, GammaScalesTheTableAndSaturatesAtWhite) {
    Gamma& gamma = MakeGamma();
    gamma.gamma = 2.0f;
    Step();
    // 64 * 2 = 128 fits, while 200 * 2 = 400 is held at 255 and does not wrap round.
    EXPECT_EQ(Red(gamma, 64), 128);
    EXPECT_EQ(Red(gamma, 200), 255);
    EXPECT_FALSE(gamma.passesThrough());
    gamma.gamma = 0.5f;
    Step();
    EXPECT_EQ(Red(gamma, 200), 100);
    EXPECT_FALSE(gamma.passesThrough());
    // The menu setting brings the table back to the straight line, so 200 maps to 200 again.
    gamma.SetMenuGamma();
    Step();
    EXPECT_EQ(Red(gamma, 200), 200);
    EXPECT_TRUE(gamma.passesThrough());
}

TEST_F(GammaTest, TheTablesAreRebuiltOnlyOnTheFrameAfterGammaChanges) {
    Gamma& gamma = MakeGamma();
    Step();
    // The count is taken after the first step, so the initial build is not mistaken for a rebuild.
    const int built = gamma.buildCount();
    StepFrames(5);
    EXPECT_EQ(gamma.buildCount(), built);
    gamma.gamma = 1.3f;
    EXPECT_EQ(gamma.buildCount(), built);
    Step();
    EXPECT_EQ(gamma.buildCount(), built + 1);
    // The value last built is remembered, which is why the three steps below cause no further
    // build.
    EXPECT_FLOAT_EQ(gamma.oldGamma, 1.3f);
    StepFrames(3);
    EXPECT_EQ(gamma.buildCount(), built + 1);
}

} // namespace
