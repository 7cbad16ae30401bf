/*
 * Checks what a camera's filter components hand to the renderer, by stepping a world and reading
 * back the frame that the null backend recorded. The filter tests add components to the fixture's
 * camera, set their fields, step once and then read shader names, pass numbers and material values
 * from the recorded passes. The passes are built during the step, so a changed field is read back
 * only after another one. The last test takes the same route to check the sizes of whole cameras
 * under a render scale.
 */
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/CameraFilter.h"
#include "engine/render/Material.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "tests/support/WorldFixture.h"

namespace nh {
namespace {

class CameraFilterTest : public test::WorldFixture {
protected:
    void SetUp() override {
        RenderSystem::Of(World::Current()).SetScreenSize(640, 480);
        camera = &Make("Camera").AddComponent<Camera>();
    }
    // Steps the world once and returns the first camera of the frame that step recorded. The
    // reference points into the backend's last frame, so fetch it again after a further step. The
    // at(0) throws when no camera was drawn.
    const CameraView& View() {
        Step();
        return RenderSystem::Of(World::Current()).nullBackend()->lastFrame().cameras.at(0);
    }
    Camera* camera = nullptr;
};

TEST_F(CameraFilterTest, ChainRunsInComponentOrderWithEnabledFiltersOnly) {
    GameObject& go = camera->gameObject();
    go.AddComponent<GammaFilter>();
    auto& blur = go.AddComponent<BlurFilter>();
    go.AddComponent<CrtFilter>();
    // Switching off the middle filter shows that the others close the gap and keep their order:
    // Gamma moves to index 0 and CRT to index 1.
    blur.SetEnabled(false);
    const CameraView& view = View();
    ASSERT_EQ(view.filters.size(), 2u);
    EXPECT_EQ(view.filters[0].shader, "Filters/Gamma");
    EXPECT_EQ(view.filters[1].shader, "Filters/CRT");
}

// Decides after its Prepare, so a filter may stand aside for one frame only.
class SometimesAsideFilter : public BlurFilter {
public:
    bool aside = false;
    int prepared = 0;
    // Read from a plain field, so a test can switch the filter aside between two frames without
    // removing or disabling it.
    bool passesThrough() const override { return aside; }

protected:
    // Counts the call, then lets the blur fill the material as usual, so the filter still draws
    // properly in the frames where it does not stand aside.
    void Prepare(Material& material, int width, int height) override {
        ++prepared;
        BlurFilter::Prepare(material, width, height);
    }
};

TEST_F(CameraFilterTest, FilterPassingThroughDrawsNoPassButIsStillPrepared) {
    GameObject& go = camera->gameObject();
    auto& aside = go.AddComponent<SometimesAsideFilter>();
    go.AddComponent<CrtFilter>();
    aside.aside = true;
    ASSERT_EQ(View().filters.size(), 1u);
    EXPECT_EQ(View().filters[0].shader, "Filters/CRT");
    // Two View() calls above drew two frames. The count reached 2 although neither frame recorded
    // a blur pass.
    EXPECT_EQ(aside.prepared, 2);
    aside.aside = false;
    EXPECT_EQ(View().filters.size(), 2u);
}

TEST_F(CameraFilterTest, RecordedParametersAreThoseOfTheFrameDrawn) {
    auto& overlay = camera->gameObject().AddComponent<NormalOverlayFilter>();
    overlay.amount = 1.7f; // clamped when drawn
    overlay.distortion = 0.3f;
    // Read before the next View(), which records a new frame in place of this one.
    const Material& first = *View().filters[0].material;
    EXPECT_FLOAT_EQ(first.GetFloat("_BlendAmount"), 1.0f);
    EXPECT_FLOAT_EQ(first.GetFloat("_Distortion"), 0.3f);
    // The test never sets this value, so it is the filter's own default.
    EXPECT_FLOAT_EQ(first.GetFloat("_EdgeSharpness"), 1.0f);
    // Already within range, so it must arrive unchanged, where 1.7 was cut to 1. It also shows
    // that the second frame does not reuse the first frame's value.
    overlay.amount = 0.25f;
    EXPECT_FLOAT_EQ(View().filters[0].material->GetFloat("_BlendAmount"), 0.25f);
}

TEST_F(CameraFilterTest, GammaLookupIsRebuiltOnlyWhenGammaChanges) {
    auto& gamma = camera->gameObject().AddComponent<GammaFilter>();
    gamma.gamma = 2.0f;
    View();
    ASSERT_TRUE(gamma.lookup());
    // Copied as a number, since the lookup itself may be rewritten by later frames and could not
    // be compared with its own past.
    const uint64_t version = gamma.lookup()->version();
    // The table holds x^(1/gamma): entry 64 at gamma 2 is (64/255)^0.5, about 0.501. The tolerance
    // leaves room for rounding to 8 bits, where one step is about 0.004.
    EXPECT_NEAR(gamma.lookup()->GetPixel(64, 0).r, std::pow(64 / 255.0f, 0.5f), 0.01f);
    View();
    EXPECT_EQ(gamma.lookup()->version(), version);
    gamma.gamma = 0.0f; // held at a tiny positive value instead of dividing by zero
    const Material& m = *View().filters[0].material;
    EXPECT_GT(m.GetFloat("_Gamma"), 0.0f);
    EXPECT_NE(gamma.lookup()->version(), version);
}

TEST_F(CameraFilterTest, PixelDitherPassesBitsLevelsAndScreenSize) {
    auto& dither = camera->gameObject().AddComponent<PixelDitherFilter>();
    dither.rBitDepth = 3;
    dither.gBitDepth = 8;
    dither.bBitDepth = 1;
    dither.bayerIndex = 2;
    dither.doDithering = false;
    const FilterPass& pass = View().filters[0];
    EXPECT_EQ(pass.pass, 1);
    // Each component is 2^(8 - bits), the width of one colour step on a 0 to 255 scale: 3 bits
    // give 32, 8 bits give 1 and 1 bit gives 128.
    EXPECT_EQ(pass.material->GetVector("bitsPerChannel"), (Vector4{32, 1, 128, 0}));
    // 160 by 120 is the fixture's 640 by 480 divided by 4, the number in the third component.
    EXPECT_EQ(pass.material->GetVector("screenSize"), (Vector4{160, 120, 4, 0}));
    EXPECT_EQ(pass.material->GetInt("levels"), 256);
}

TEST_F(CameraFilterTest, CrtAndColourPrecisionNameTheirShaderValues) {
    auto& crt = camera->gameObject().AddComponent<CrtFilter>();
    crt.scanSize = 256;
    crt.rgb1 = {0.1f, 0.2f, 0.3f, 1};
    auto& precision = camera->gameObject().AddComponent<ColorPrecisionFilter>();
    precision.usePalette = true; // without a palette it stays off
    const CameraView& view = View();
    const Material& c = *view.filters[0].material;
    // The single scanSize fills both width and height.
    EXPECT_EQ(c.GetVector("_TextureSize"), (Vector4{256, 256, 0, 0}));
    // The colour reaches the shader as separate floats per channel; this one is the green of rgb1.
    EXPECT_FLOAT_EQ(c.GetFloat("_rgb1G"), 0.2f);
    const Material& p = *view.filters[1].material;
    EXPECT_EQ(p.GetInt("_Colors"), 64);
    EXPECT_EQ(p.GetInt("_usePalette"), 0);
}

TEST_F(CameraFilterTest, OldTelevisionAndBroadcastCrtHoldTheirValuesInRange) {
    GameObject& go = camera->gameObject();
    // Each field below is set outside its range on purpose, except the display width and the
    // stretch flag, which must come through as given.
    auto& screen = go.AddComponent<OldTvScreenFilter>();
    screen.screenSaturation = 1.5f;
    screen.noiseMagnetude = -1;
    auto& tube = go.AddComponent<OldTvTubeFilter>();
    tube.scanlineCount = -20;
    auto& crt = go.AddComponent<NtscCrtFilter>();
    crt.DisplaySizeX = 1440;
    crt.DisplaySizeY = 0; // a display of no lines is drawn as one
    crt.StretchToDisplay = false;
    crt.RFNoise = 3;
    const CameraView& view = View();
    ASSERT_EQ(view.filters.size(), 3u);
    const Material& s = *view.filters[0].material;
    EXPECT_FLOAT_EQ(s.GetFloat("_Saturation"), 1);
    EXPECT_FLOAT_EQ(s.GetFloat("_Noise"), 0);
    // A negative count is held at 0, so -20 lines become none.
    EXPECT_EQ(view.filters[1].material->GetInt("_ScanLines"), 0);
    const Material& c = *view.filters[2].material;
    EXPECT_EQ(c.GetVector("_DisplaySize"), (Vector4{1440, 1, 0, 0}));
    EXPECT_EQ(c.GetInt("_Stretch"), 0);
    EXPECT_FLOAT_EQ(c.GetFloat("_RFNoise"), 1);
}

TEST_F(CameraFilterTest, RenderScaleShrinksScreenCamerasOnly) {
    RenderSystem::Of(World::Current()).SetRenderScale(0.5f);
    auto& texCamera = Make("ToTexture").AddComponent<Camera>();
    texCamera.targetTexture = std::make_shared<RenderTexture>(64, 32);
    // Steps directly instead of through View(), because both cameras of the frame are needed.
    Step();
    const RenderFrame& frame = RenderSystem::Of(World::Current()).nullBackend()->lastFrame();
    ASSERT_EQ(frame.cameras.size(), 2u);
    EXPECT_EQ(frame.cameras[0].name, "ToTexture"); // texture cameras draw first
    EXPECT_EQ(frame.cameras[0].width, 64);
    // Half of the 640 pixel screen. The texture camera above keeps its full 64, because its size
    // belongs to the texture.
    EXPECT_EQ(frame.cameras[1].width, 320);
    // Far beyond the upper limit, so the scale is held at 2.
    RenderSystem::Of(World::Current()).SetRenderScale(100.0f);
    EXPECT_FLOAT_EQ(RenderSystem::Of(World::Current()).renderScale(), 2.0f);
}

} // namespace
} // namespace nh
