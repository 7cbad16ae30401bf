/*
 * Runs the retro filter components on a headless world and checks what they hand to the renderer,
 * without looking at pixels. Each test puts a filter on the shared camera, lets a frame run and
 * reads the recorded filter passes: shader name, pass number and material values. The later tests
 * cover two helpers that work on other objects (static near the killer, stretching on low-poly
 * materials) and the key that cycles through filters by way of a hub event. Settings changed on a
 * component show up only after the next frame, so the order is set, step, read.
 */
#include <gtest/gtest.h>

#include "core/effects/CRT.h"
#include "core/effects/MaterialParameter.h"
#include "core/effects/PixelNostalgia.h"
#include "core/effects/RetroFilterCycle.h"
#include "core/effects/StaticWhenCloseToKiller.h"
#include "core/effects/VHSPostProcessEffectModified.h"
#include "core/effects/cPrecision.h"
#include "core/hub/Message.h"
#include "engine/input/InjectedInputBackend.h"
#include "engine/input/InputSystem.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

// The camera is made before each test body, and the 640 x 480 screen gives the fixed size from
// which the expected tile and cell sizes follow.
class RetroFilters : public WorldFixture {
protected:
    void SetUp() override {
        RenderSystem::Of(world()).SetScreenSize(640, 480);
        camera = &Make("PlayerCamera").AddComponent<Camera>();
    }
    // Each call runs one whole frame before reading, so two calls in a row look at two different
    // frames. A fresh reference should be taken after every call, since the list belongs to the
    // back end's last frame. A camera must have rendered in that frame, or at(0) throws; an empty
    // list means the camera drew with no filter.
    const std::vector<FilterPass>& Passes() {
        Step();
        return RenderSystem::Of(world()).nullBackend()->lastFrame().cameras.at(0).filters;
    }
    Camera* camera = nullptr;
};

TEST_F(RetroFilters, PixelNostalgiaPassesBitsTileSizeAndGrid) {
    auto& pixels = camera->gameObject().AddComponent<PixelNostalgia>();
    EXPECT_EQ(Passes().at(0).material->GetVector("bitsPerChannel"), (Vector4{1, 1, 1, 0}));
    // The setting is not the bit count itself: 5 reaches the shader as 8 bits per channel, while
    // the default reaches it as 1.
    pixels.rBitDepth = pixels.gBitDepth = pixels.bBitDepth = 5;
    const struct {
        int bayerIndex;
        float matrix;
    } tiles[] = {{0, 2}, {1, 3}, {2, 4}, {3, 8}, {7, 8}, {-1, 8}};
    // Indices 0 to 3 pick tiles of side 2, 3, 4 and 8; 7 and -1 lie outside that range and fall
    // back to the 8 x 8 tile. The first two numbers of screenSize are a quarter of the screen, 640
    // / 4 = 160 and 480 / 4 = 120, and the third must match the width of the texture bound beside
    // it.
    for (const auto& tile : tiles) {
        pixels.bayerIndex = tile.bayerIndex;
        const FilterPass& pass = Passes().at(0);
        EXPECT_EQ(pass.material->GetVector("bitsPerChannel"), (Vector4{8, 8, 8, 0}));
        EXPECT_EQ(pass.material->GetVector("screenSize"), (Vector4{160, 120, tile.matrix, 0})) << tile.bayerIndex;
        EXPECT_EQ(pass.material->GetTexture("orderedBayer")->width(), static_cast<int>(tile.matrix));
    }
    // With camera matching off, the grid is a fixed 256 x 240 whatever the screen size. The tile
    // side stays 8 from the last index, -1.
    pixels.matchCameraSize = false;
    pixels.doDithering = false;
    const FilterPass& fixed = Passes().at(0);
    EXPECT_EQ(fixed.material->GetVector("screenSize"), (Vector4{256, 240, 8, 0}));
    // Eight bits give 2^8 = 256 levels.
    EXPECT_EQ(fixed.material->GetInt("levels"), 256);
    EXPECT_EQ(fixed.pass, 1);
    // Dithering is still off here, so the CRT look moves the pass from 1 to 3.
    pixels.doCRT = true;
    EXPECT_EQ(Passes().at(0).pass, 3);
}

TEST_F(RetroFilters, DitherTilesHoldTheirEntriesAsBytes) {
    const auto two = PixelNostalgia::MakeBayerTexture(0);
    ASSERT_EQ(two->width(), 2);
    const std::vector<uint8_t>& rgba = two->rgba();
    // A texel takes four bytes, so 0, 4, 8 and 12 are the first channels of the four texels.
    // Entries 0, 2, 3, 1 are scaled by 255 / 3 = 85, which gives 0, 170, 255, 85: the largest
    // entry reaches full white.
    EXPECT_EQ((std::vector<uint8_t>{rgba[0], rgba[4], rgba[8], rgba[12]}), (std::vector<uint8_t>{0, 170, 255, 85}));
    EXPECT_EQ(rgba[5], 170) << "all four channels";
    const auto eight = PixelNostalgia::MakeBayerTexture(3);
    // The index is (row * 8 + column) * 4, here row 0, column 7. The largest of the 64 entries
    // becomes 255.
    EXPECT_EQ(eight->rgba()[(0 * 8 + 7) * 4], 255); // entry 63
    EXPECT_EQ(eight->rgba()[(1 * 8 + 0) * 4], 129); // entry 32: floor(32 / 63 * 255)
}

TEST_F(RetroFilters, PixelNostalgiaStandsAsideInTheSceneViewWhenAsked) {
    GameObject& sceneView = Make("SceneCamera");
    sceneView.AddComponent<Camera>();
    sceneView.AddComponent<PixelNostalgia>().disableInScene = true;
    // Switching the player's camera off leaves the scene camera as the first one in the frame, so
    // at(0) inside Passes() reads the camera under test.
    camera->gameObject().SetActive(false);
    EXPECT_TRUE(Passes().empty());
}

TEST_F(RetroFilters, CrtNamesItsThirteenValuesAndWithoutShaderDrawsNothing) {
    auto& crt = camera->gameObject().AddComponent<CRT>();
    // The one size setting fills both width and height of _TextureSize.
    crt.scanSize = CRTScanLinesSizes::S256;
    crt.rgb2 = {0.25f, 0.5f, 0.75f, 1};
    crt.DotWeight = 0.5f;
    const FilterPass& pass = Passes().at(0);
    EXPECT_EQ(pass.shader, "Filters/CRT");
    EXPECT_EQ(pass.material->GetVector("_TextureSize"), (Vector4{256, 256, 0, 0}));
    // A colour is split into one float per channel: 0.5 is the green of rgb2 set above, while the
    // blue of rgb1 comes from its default.
    EXPECT_FLOAT_EQ(pass.material->GetFloat("_rgb2G"), 0.5f);
    EXPECT_FLOAT_EQ(pass.material->GetFloat("_rgb1B"), 1.0f);
    EXPECT_FLOAT_EQ(pass.material->GetFloat("_dotWeight"), 0.5f);
    EXPECT_FLOAT_EQ(pass.material->GetFloat("_curvatureSet2"), 1.0f);
    // Clearing the shader name takes the pass out of the frame while the component stays enabled.
    crt.curShader.clear();
    EXPECT_TRUE(Passes().empty());
}

TEST_F(RetroFilters, ColourPrecisionPassesColoursAndPalette) {
    auto& precision = camera->gameObject().AddComponent<cPrecision>();
    precision.usePalette = true;
    precision.palette = std::make_shared<Texture2D>(4, 1);
    precision.colorPrecision = 16;
    const FilterPass& pass = Passes().at(0);
    EXPECT_EQ(pass.material->GetInt("_Colors"), 16);
    // The bool reaches the shader as an int, 1 for true.
    EXPECT_EQ(pass.material->GetInt("_usePalette"), 1);
    // The material must hold the very texture object that was assigned, since this compares the
    // pointers.
    EXPECT_EQ(pass.material->GetTexture("_Palette"), precision.palette);
}

TEST_F(RetroFilters, VhsBarsRollAndJumpWhenTheyRunOff) {
    auto& vhs = camera->gameObject().AddComponent<VHSPostProcessEffectModified>();
    vhs.VhsColor = {1, 0, 0, 1};
    // Both bars start at the edge they move towards: y climbs to 1 and x falls to 0, so one frame
    // is enough to make them run off.
    vhs.yScanline = 0.999f;
    vhs.xScanline = 0.001f;
    const Material& m = *Passes().at(0).material;
    EXPECT_GT(vhs.xScanline, 0.0f) << "a bar that would go below 0 jumps in the same frame";
    EXPECT_LE(vhs.xScanline, 1.0f);
    // The material carries the values the bars have after moving, so the roll comes before the
    // upload in a frame.
    EXPECT_FLOAT_EQ(m.GetFloat("_xScanline"), vhs.xScanline);
    EXPECT_FLOAT_EQ(m.GetFloat("_yScanline"), vhs.yScanline);
    EXPECT_EQ(m.GetColor("_Color"), (Color{1, 0, 0, 1}));

    int jumps = 0;
    // Both bars are put back to the middle on each turn, so no turn can run off an edge. With 0.1
    // s the step is 0.01: y goes to 0.51 and x to 0.49, and an x anywhere else is a random jump.
    // At one in twenty, 400 turns give about 20 jumps; the bounds of 5 and 45 leave room for
    // chance.
    for (int frame = 0; frame < 400; ++frame) {
        vhs.yScanline = 0.5f;
        vhs.xScanline = 0.5f;
        vhs.RollScanlines(0.1f);
        EXPECT_FLOAT_EQ(vhs.yScanline, 0.51f);
        if (std::abs(vhs.xScanline - 0.49f) > 1e-6f) ++jumps;
    }
    EXPECT_GT(jumps, 5) << "about one frame in twenty";
    EXPECT_LT(jumps, 45);
    // 0.995 + 0.01 would be 1.005, past the end, so the bar must land somewhere in range instead.
    vhs.yScanline = 0.995f;
    vhs.RollScanlines(0.1f);
    EXPECT_LE(vhs.yScanline, 1.0f);
    EXPECT_NE(vhs.yScanline, 1.005f);
}

TEST_F(RetroFilters, StaticShowsWithinSixMetresOfTheKiller) {
    GameObject& player = Make("Player");
    GameObject& killer = Make("KillerStandIn");
    GameObject& glitch = Make("Glitch");
    GameObject& staticOverlay = Make("Static");
    auto& helper = Make("Static helper").AddComponent<StaticWhenCloseToKiller>();
    helper.Player = &player.transform();
    helper.Killer = &killer.transform();
    helper.GlitchAudio = &glitch;
    helper.VHSStatic = &staticOverlay;
    const struct {
        float distance;
        bool on;
    } cases[] = {{5.9f, true}, {6.0f, false}, {0.0f, true}, {20.0f, false}};
    // The limit itself counts as far: 5.9 is on, 6.0 is off. The order on, off, on, off makes both
    // objects switch in both directions. The player is left where it was made and the killer moves
    // along z alone.
    for (const auto& c : cases) {
        killer.transform().SetPosition({0, 0, c.distance});
        Step();
        EXPECT_EQ(glitch.activeSelf(), c.on) << c.distance;
        EXPECT_EQ(staticOverlay.activeSelf(), c.on) << c.distance;
    }
    helper.Killer = nullptr; // no killer in the scene: left as it is
    Step();
    EXPECT_FALSE(glitch.activeSelf());
}

TEST_F(RetroFilters, StretchingIsSetOnMaterialsOfTheLowPolyShaderOnly) {
    auto lowPoly = std::make_shared<Material>("Custom/LowPoly");
    auto plain = std::make_shared<Material>("Standard");
    // Low-poly and standard materials share one renderer, so the choice has to be made per
    // material and not per renderer.
    Make("A").AddComponent<MeshRenderer>().SetSharedMaterials({lowPoly, plain});
    GameObject& hidden = Make("B");
    auto other = std::make_shared<Material>("Custom/LowPoly");
    hidden.AddComponent<MeshRenderer>().SetSharedMaterials({other});
    // The second renderer's object is inactive, yet its material must be changed too; otherwise it
    // would show the old look once switched on.
    hidden.SetActive(false);
    auto& parameter = Make("Look").AddComponent<MaterialParameter>();
    parameter.ps1Shader = "Custom/LowPoly";
    parameter.ToggleStretching(true);
    EXPECT_FLOAT_EQ(lowPoly->GetFloat("_Stretch"), 1);
    EXPECT_FLOAT_EQ(other->GetFloat("_Stretch"), 1);
    // The other shader's material must not even gain the property.
    EXPECT_FALSE(plain->HasProperty("_Stretch"));
    parameter.ToggleStretching(false);
    EXPECT_FLOAT_EQ(lowPoly->GetFloat("_Stretch"), 0);

    InjectedInputBackend& keys = *InputSystem::Of(world()).injected();
    keys.KeyDown("N");
    Step();
    EXPECT_FLOAT_EQ(lowPoly->GetFloat("_Stretch"), 1) << "n turns it on";
    // N is released before M goes down, so the second frame holds one key alone.
    keys.KeyUp("N");
    keys.KeyDown("M");
    Step();
    EXPECT_FLOAT_EQ(lowPoly->GetFloat("_Stretch"), 0) << "m turns it off";
}

TEST_F(RetroFilters, RetroKeyCyclesThroughTheFiltersOneAtATime) {
    GameObject& go = camera->gameObject();
    auto& crt = go.AddComponent<CRT>();
    auto& pixels = go.AddComponent<PixelNostalgia>();
    // Both filters start disabled, so the cycle begins at "none" and the presses go none, CRT,
    // pixels, none.
    crt.SetEnabled(false);
    pixels.SetEnabled(false);
    auto& cycle = go.AddComponent<RetroFilterCycle>();
    cycle.filters = {&crt, &pixels};
    Step();
    EXPECT_TRUE(Passes().empty()) << "all off until asked";
    Message::Config::CrtToggleEvent.Raise();
    EXPECT_EQ(Passes().at(0).shader, "Filters/CRT");
    Message::Config::CrtToggleEvent.Raise();
    // Passes() steps a frame each time, so this also shows that the choice holds until the next
    // press. One pass means that CRT was switched off as the pixels came on.
    ASSERT_EQ(Passes().size(), 1u);
    EXPECT_EQ(Passes().at(0).shader, "Filters/PixelDither");
    Message::Config::CrtToggleEvent.Raise();
    EXPECT_TRUE(Passes().empty());
}

TEST_F(RetroFilters, FilterSwitchedOnByTheSceneIsWhereTheKeyGoesOn) {
    GameObject& go = camera->gameObject();
    auto& crt = go.AddComponent<CRT>();
    // This one stays enabled while its neighbours are off. The cycle must take it as its current
    // place, so the next press goes to the third filter and not to the first.
    auto& pixels = go.AddComponent<PixelNostalgia>();
    auto& precision = go.AddComponent<cPrecision>();
    crt.SetEnabled(false);
    precision.SetEnabled(false);
    go.AddComponent<RetroFilterCycle>().filters = {&crt, &pixels, &precision};
    ASSERT_EQ(Passes().size(), 1u);
    EXPECT_EQ(Passes().at(0).shader, "Filters/PixelDither");
    Message::Config::CrtToggleEvent.Raise();
    ASSERT_EQ(Passes().size(), 1u);
    EXPECT_EQ(Passes().at(0).shader, "Filters/ColorPrecision");
}

} // namespace
} // namespace nh::test
