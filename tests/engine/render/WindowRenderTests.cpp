/*
 * Draws small scenes through the renderer and measures the resulting picture by single pixels, by
 * a count of colours or by mean brightness. The body handed to Draw builds the scene and steps its
 * frames, and Draw returns the picture. skipped_ is looked at before any expectation, so that a
 * run which could not draw counts as skipped and not as failed. The sampled pixels are fixed
 * positions in a picture 160 pixels wide with its middle at (80, 60), and each scene is laid out
 * so that they fall clear of the edges of its shapes.
 */
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraFilter.h"
#include "engine/render/GlRenderBackend.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/OverlayDrawList.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderWindow.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "tests/support/WindowTestFixture.h"

namespace nh {
namespace {

using test::WindowRenderTest;

TEST_F(WindowRenderTest, LitBoxAndOverlayQuadShowInTheScreenshot) {
    // Lives outside the body because SetOverlay is given its address: the list must still exist
    // while Draw's frames are drawn.
    OverlayDrawList overlay;
    auto image = Draw([&] {
        Camera& camera = Make("Camera").AddComponent<Camera>();
        camera.clearFlags = CameraClearFlags::SolidColor;
        camera.backgroundColor = {0, 0, 1, 1};
        camera.transform().SetPosition({0, 0, -3});
        Make("Box").AddComponent<MeshRenderer>().material().SetColor(Color::white());
        Light& light = Make("Light").AddComponent<Light>();
        light.range = 10;
        light.intensity = 2;
        // The light has no blue, so a white box lit by it stays clearly apart from the blue
        // background.
        light.color = {1, 0.5f, 0, 1};
        light.transform().SetPosition({0, 0, -2});
        // A 20 by 20 square at the picture's origin corner. Its two triangles share corners 0 and
        // 2, and the pixel (5, 5) measured below lies well inside it.
        overlay.vertices = {{{0, 0}, {0, 0}, Color::green()},
                            {{20, 0}, {1, 0}, Color::green()},
                            {{20, 20}, {1, 1}, Color::green()},
                            {{0, 20}, {0, 1}, Color::green()}};
        overlay.indices = {0, 1, 2, 0, 2, 3};
        overlay.batches.push_back({nullptr, false, 0, 0, 0, 0, 0, 6});
        RenderSystem::Of(World::Current()).SetOverlay(&overlay);
        StepFrames(2);
    });
    if (!skipped_.empty()) GTEST_SKIP() << skipped_;
    ASSERT_TRUE(image);
    // The pixel positions below are fixed numbers, so a picture of another width ends the test
    // here.
    ASSERT_EQ(image->width(), 160);
    const Color centre = image->GetPixel(80, 60);
    EXPECT_GT(centre.r, 0.5f);            // the light's orange on the box face
    EXPECT_GT(centre.r, centre.b + 0.3f); // not the background
    EXPECT_LT(centre.b, 0.3f);            // ambient only
    const Color corner = image->GetPixel(150, 110);
    EXPECT_GT(corner.b, 0.9f);
    EXPECT_LT(corner.r, 0.1f);
    const Color overlayPixel = image->GetPixel(5, 5);
    EXPECT_GT(overlayPixel.g, 0.9f);
    EXPECT_LT(overlayPixel.b, 0.1f);
}

TEST_F(WindowRenderTest, GammaFilterBrightensThePicture) {
    auto image = Draw([&] {
        Camera& camera = Make("Camera").AddComponent<Camera>();
        camera.clearFlags = CameraClearFlags::SolidColor;
        // Nothing else is in the scene, so any pixel shows the filtered background.
        camera.backgroundColor = {0.5f, 0.5f, 0.5f, 1};
        camera.gameObject().AddComponent<GammaFilter>().gamma = 2.0f;
        StepFrames(1);
    });
    if (!skipped_.empty()) GTEST_SKIP() << skipped_;
    ASSERT_TRUE(image);
    // The tolerance accepts 0.67 to 0.75, which leaves out the unfiltered 0.5.
    EXPECT_NEAR(image->GetPixel(10, 10).r, 0.71f, 0.04f); // 0.5 ^ (1 / 2)
}

TEST_F(WindowRenderTest, OldTelevisionWithoutColourTurnsThePictureGrey) {
    auto image = Draw([&] {
        Camera& camera = Make("Camera").AddComponent<Camera>();
        camera.clearFlags = CameraClearFlags::SolidColor;
        camera.backgroundColor = {1, 0, 0, 1};
        // All three filters sit on the same camera, so the picture passes through the whole stack;
        // with the saturation at 0 no later filter may bring colour back.
        camera.gameObject().AddComponent<OldTvScreenFilter>().screenSaturation = 0;
        camera.gameObject().AddComponent<OldTvTubeFilter>().scanlineCount = 0;
        camera.gameObject().AddComponent<NtscCrtFilter>().VideoMode = 5;
        StepFrames(1);
    });
    if (!skipped_.empty()) GTEST_SKIP() << skipped_;
    ASSERT_TRUE(image);
    const Color grey = image->GetPixel(80, 60);
    // Pure red would differ by 1 here. The two comparisons together keep all three channels within
    // 0.1 of each other.
    EXPECT_NEAR(grey.r, grey.g, 0.05f);
    EXPECT_NEAR(grey.g, grey.b, 0.05f);
    EXPECT_GT(grey.r, 0.1f); // red's brightness, not black
}

// The strip is read at its texels' centres, at full detail and within its ends: black and white map to the first
// and last texel, never to a blend with the other end of a repeating strip.
TEST_F(WindowRenderTest, ColourLookupMapsTheEndsOfItsStripToItsEndTexels) {
    // Each background is drawn in a scene of its own. Blue is 0 for black and 1 for white, so the
    // expected output equals the input's blue.
    for (const Color background : {Color::black(), Color::white()}) {
        auto image = Draw([&] {
            Camera& camera = Make("Camera").AddComponent<Camera>();
            camera.clearFlags = CameraClearFlags::SolidColor;
            camera.backgroundColor = background;
            auto strip = std::make_shared<Texture2D>(256, 1); // dark red up to a pale blue
            for (int x = 0; x < 256; ++x) strip->SetPixel(x, 0, Color{0.2f, 0, x / 255.0f, 1});
            strip->SetPixel(255, 0, Color{0.2f, 0, 1, 1});
            strip->Apply();
            // Smaller levels average neighbouring texels: at the smallest, the blue ramp would
            // come out near 0.5 and miss both ends. Having them makes a read below full detail
            // show up.
            strip->mipMaps = true;
            camera.gameObject().AddComponent<ColorLookupFilter>().lookup = strip;
            StepFrames(1);
        });
        if (!skipped_.empty()) GTEST_SKIP() << skipped_;
        ASSERT_TRUE(image);
        // 0.03 is about 7 texels of the 256, far less than a blend of the two ends, which would
        // give about 0.5.
        EXPECT_NEAR(image->GetPixel(80, 60).b, background.b, 0.03f);
    }
}

TEST_F(WindowRenderTest, FogTurnsFarSurfacesToTheFogColour) {
    auto image = Draw([&] {
        Camera& camera = Make("Camera").AddComponent<Camera>();
        camera.clearFlags = CameraClearFlags::SolidColor;
        camera.backgroundColor = Color::green();
        camera.fogEnabled = true;
        camera.fogColor = Color::red();
        // The wall's z of 20 lies far beyond this distance, so nothing of its own white may be
        // left.
        camera.fogEnd = 5;
        GameObject& wall = Make("Wall");
        wall.AddComponent<MeshRenderer>().material().SetColor(Color::white());
        wall.transform().SetPosition({0, 0, 20});
        wall.transform().SetLocalScale({10, 10, 1});
        StepFrames(1);
    });
    if (!skipped_.empty()) GTEST_SKIP() << skipped_;
    ASSERT_TRUE(image);
    const Color fogged = image->GetPixel(80, 60);
    EXPECT_GT(fogged.r, 0.9f);
    // Green tells fog from an unfogged wall: white would have full red as well.
    EXPECT_LT(fogged.g, 0.1f);
    EXPECT_GT(image->GetPixel(2, 2).g, 0.9f); // beyond the wall's edge: the background
}

TEST_F(WindowRenderTest, ScreenInTheWorldShowsWhatItsCameraDrew) {
    auto image = Draw([&] {
        // One texture shared by both sides: the first camera draws into it and the quad's material
        // reads from it.
        auto target = std::make_shared<RenderTexture>(64, 64);
        Camera& screenCamera = Make("ScreenCamera").AddComponent<Camera>();
        screenCamera.targetTexture = target;
        screenCamera.clearFlags = CameraClearFlags::SolidColor;
        screenCamera.backgroundColor = Color::red();
        screenCamera.transform().SetPosition({0, 100, 0}); // sees nothing but its background
        Camera& main = Make("Main").AddComponent<Camera>();
        main.clearFlags = CameraClearFlags::SolidColor;
        main.backgroundColor = Color::blue();
        GameObject& quad = Make("Monitor");
        quad.transform().SetPosition({0, 0, 2});
        auto& renderer = quad.AddComponent<MeshRenderer>();
        renderer.primitive = PrimitiveType::Quad;
        // The scene has no light, so a lit shader would not show the texture's red at full
        // strength.
        renderer.material().SetShader("Unlit/Texture");
        renderer.material().SetMainTexture(target);
        // With two frames the target has been filled before the last picture is drawn, whichever
        // camera goes first.
        StepFrames(2);
    });
    if (!skipped_.empty()) GTEST_SKIP() << skipped_;
    ASSERT_TRUE(image);
    const Color centre = image->GetPixel(80, 60);
    EXPECT_GT(centre.r, 0.9f);
    EXPECT_LT(centre.b, 0.1f);
    // The corner must keep the main camera's blue, which shows that the other camera's red clear
    // stayed in its texture.
    EXPECT_GT(image->GetPixel(2, 2).b, 0.9f);
}

// A lit surface: a box of the given size with its own white material.
MeshRenderer& Slab(GameObject& go, Vector3 position, Vector3 scale) {
    // The scale doubles as the size in metres: a wall at z 5.1 with a depth of 0.2 has its front
    // face at z 5. The returned renderer lets a caller go on to change the material.
    go.transform().SetPosition(position);
    go.transform().SetLocalScale(scale);
    auto& renderer = go.AddComponent<MeshRenderer>();
    renderer.material().SetColor(Color::white());
    return renderer;
}

// A plain mean of the channels, not weighted for the eye; alpha plays no part.
float Brightness(Color c) { return (c.r + c.g + c.b) / 3.0f; }

// Averages over the whole picture, for scenes where no single pixel is telling. It expects at
// least one pixel, since the sum is divided by their number.
float MeanBrightness(const Texture2D& image) {
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) sum += Brightness(image.GetPixel(x, y));
    return static_cast<float>(sum / (image.width() * image.height()));
}

// A wall 8 m ahead of the camera, a lamp 4 m in front of it and a box 1.5 m before the lamp. The
// box's shadow on the wall reaches about 1 m from the middle: 0.75 m out it is dark, 2 m out lit.
struct ShadowCase {
    // Becomes the last part of the test's name, so it has to be unique and made of letters, digits
    // or underscores.
    const char* name;
    LightShadows shadows;
    // Chooses which of the two expectations is applied to the pixels behind the box.
    bool darkBehindTheBox;
};

class LampShadowTest : public WindowRenderTest, public ::testing::WithParamInterface<ShadowCase> {};

TEST_P(LampShadowTest, ABoxBeforeALampDarkensTheWallBehindItOnlyWhenTheLampCastsShadows) {
    const ShadowCase c = GetParam();
    auto image = Draw([&] {
        // With no ambient light the lamp is the only source, so a shadowed spot has nothing to
        // brighten it.
        RenderSystem::Of(World::Current()).ambientLight = Color::black();
        Camera& camera = Make("Camera").AddComponent<Camera>();
        camera.clearFlags = CameraClearFlags::SolidColor;
        camera.backgroundColor = Color::black();
        camera.transform().SetPosition({0, 0, -3});
        Slab(Make("Wall"), {0, 0, 5.1f}, {12, 12, 0.2f});
        // The box's near face is at z 2.2, 1.2 m from the lamp, and 0.3 m to each side. Cast on to
        // the wall 4 m from the lamp, that makes 0.3 * 4 / 1.2 = 1 m.
        Slab(Make("Box"), {0, 0, 2.5f}, {0.6f, 0.6f, 0.6f});
        Light& lamp = Make("Lamp").AddComponent<Light>();
        lamp.range = 12;
        lamp.intensity = 3;
        lamp.shadows = c.shadows;
        lamp.transform().SetPosition({0, 0, 1});
        StepFrames(2);
    });
    if (!skipped_.empty()) GTEST_SKIP() << skipped_;
    ASSERT_TRUE(image);
    // 13 pixels a metre on the wall: 0.75 m out is 10 pixels from the middle (the box itself covers 6),
    // 2 m out 26.
    for (int side : {-1, 1}) {
        // Both sides are measured, at x 70 and 90 for the shadow and 54 and 106 for the lit wall,
        // so a shadow shifted sideways fails on one of them.
        SCOPED_TRACE(side);
        const float behind = Brightness(image->GetPixel(80 + side * 10, 60));
        const float beside = Brightness(image->GetPixel(80 + side * 26, 60));
        EXPECT_GT(beside, 0.2f) << "the lamp lights the wall";
        // The shadow is judged against the lit wall beside it and not by a fixed value, so the
        // limit follows the lamp's strength.
        if (c.darkBehindTheBox)
            EXPECT_LT(behind, beside * 0.4f) << "in the box's shadow";
        else
            EXPECT_GT(behind, beside) << "nearer the lamp and nothing in the way";
    }
}

INSTANTIATE_TEST_SUITE_P(Shadows, LampShadowTest,
                         ::testing::Values(ShadowCase{"None", LightShadows::None, false},
                                           ShadowCase{"Hard", LightShadows::Hard, true},
                                           ShadowCase{"Soft", LightShadows::Soft, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowRenderTest, ASpotLightsItsConeOnTheWallThroughItsCookie) {
    auto image = Draw([&] {
        RenderSystem::Of(World::Current()).ambientLight = Color::black();
        Camera& camera = Make("Camera").AddComponent<Camera>();
        camera.clearFlags = CameraClearFlags::SolidColor;
        camera.backgroundColor = Color::black();
        camera.transform().SetPosition({0, 0, -3});
        Slab(Make("Wall"), {0, 0, 5.1f}, {12, 12, 0.2f});
        // White with a black square in the middle quarter.
        auto cookie = std::make_shared<Texture2D>(32, 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                // Texels 12 to 19, 8 of 32 each way. The pattern is the same when mirrored or
                // turned by a right angle, so the test does not depend on the cookie's
                // orientation.
                const bool hole = x >= 12 && x < 20 && y >= 12 && y < 20;
                cookie->SetPixel(x, y, hole ? Color::black() : Color::white());
            }
        cookie->Apply();
        Light& beam = Make("Beam").AddComponent<Light>();
        beam.type = LightType::Spot;
        beam.spotAngle = 30;
        beam.range = 10;
        beam.intensity = 3;
        beam.cookie = cookie;
        // With shadows on, the bright pixels also fail if the wall wrongly shadows itself.
        beam.shadows = LightShadows::Hard;
        StepFrames(2);
    });
    if (!skipped_.empty()) GTEST_SKIP() << skipped_;
    ASSERT_TRUE(image);
    // The cone is 1.34 m wide on the wall (17 pixels from the middle); the hole a quarter of that.
    EXPECT_GT(Brightness(image->GetPixel(90, 60)), 0.3f) << "inside the cone";
    // 10 pixels from the middle lies between the hole's edge, at about 4, and the cone's edge at
    // 17. Measuring across and upwards checks both directions.
    EXPECT_GT(Brightness(image->GetPixel(80, 70)), 0.3f);
    EXPECT_LT(Brightness(image->GetPixel(80, 60)), 0.05f) << "the cookie's black middle";
    EXPECT_LT(Brightness(image->GetPixel(80 + 30, 60)), 0.02f) << "outside the cone";
    EXPECT_LT(Brightness(image->GetPixel(150, 110)), 0.02f);
}

TEST_F(WindowRenderTest, ATexturedFloorShowsHundredsOfColoursWhereAPlainOneShowsAFew) {
    // Draws the same floor with or without a texture and returns how many different colours the
    // picture holds.
    auto colours = [&](bool textured) {
        auto image = Draw([&] {
            Camera& camera = Make("Camera").AddComponent<Camera>();
            camera.clearFlags = CameraClearFlags::SolidColor;
            camera.backgroundColor = Color::black();
            camera.transform().SetPosition({0, 1.6f, -2});
            camera.transform().SetRotation(Quaternion::Euler(30, 0, 0));
            MeshRenderer& floor = Slab(Make("Floor"), {0, -0.1f, 3}, {12, 0.2f, 12});
            if (textured) {
                auto noise = std::make_shared<Texture2D>(64, 64);
                // A fixed seed gives the same noise on every run. The unsigned arithmetic wraps at
                // 32 bits, which is well defined.
                uint32_t seed = 12345;
                for (int y = 0; y < 64; ++y)
                    for (int x = 0; x < 64; ++x) {
                        seed = seed * 1664525u + 1013904223u;
                        // The top 8 bits give 0 to 255, so v runs from 0.3 to 0.9 and no texel is
                        // black or fully white.
                        const float v = 0.3f + 0.6f * static_cast<float>(seed >> 24) / 255.0f;
                        noise->SetPixel(x, y, {v, v * 0.8f, v * 0.6f, 1});
                    }
                noise->Apply();
                noise->filterMode = FilterMode::Trilinear;
                floor.material().SetMainTexture(noise);
                floor.material().SetFloat("_TileSize", 1.0f);
            }
            Light& sun = Make("Sun").AddComponent<Light>();
            sun.type = LightType::Directional;
            // Shines straight down, so the flat floor is lit evenly and the plain one has little
            // reason to vary in colour.
            sun.transform().SetRotation(Quaternion::Euler(90, 0, 0));
            StepFrames(2);
        });
        std::set<uint32_t> seen;
        // No picture counts as 0 colours, which the textured expectation rejects. Returning the
        // set's size keeps both returns of one type, as the lambda's deduced result requires.
        if (!image) return seen.size();
        // Steps over four bytes a pixel and packs the first three into one number, so 255, 128, 0
        // becomes 0xFF8000. Alpha is left out.
        for (size_t i = 0; i + 3 < image->rgba().size(); i += 4)
            seen.insert(uint32_t(image->rgba()[i]) << 16 | uint32_t(image->rgba()[i + 1]) << 8 | image->rgba()[i + 2]);
        return seen.size();
    };
    const size_t plain = colours(false);
    if (!skipped_.empty()) GTEST_SKIP() << skipped_;
    const size_t textured = colours(true);
    EXPECT_LT(plain, 20u);
    // The noise has at most 256 different texels, so passing 300 also takes blending or shading
    // between them.
    EXPECT_GT(textured, 300u);
}

// Two rooms side by side with a wall between them; a shadow-casting lamp lights the first. The
// camera stands in the second, looking at its floor.
TEST_F(WindowRenderTest, ADarkRoomStaysDarkBesideALitOne) {
    // Builds both rooms each time and moves only the lamp, so the two results differ by nothing
    // but where the light stands.
    auto picture = [&](bool lampInThisRoom) {
        auto image = Draw([&] {
            RenderSystem::Of(World::Current()).ambientLight = {0.04f, 0.04f, 0.06f, 1};
            Camera& camera = Make("Camera").AddComponent<Camera>();
            camera.clearFlags = CameraClearFlags::SolidColor;
            camera.backgroundColor = Color::black();
            camera.transform().SetPosition({0, 1.6f, -2.5f});
            camera.transform().SetRotation(Quaternion::Euler(35, 0, 0));
            Slab(Make("Floor"), {0, -0.1f, 3}, {6, 0.2f, 12});
            Slab(Make("Ceiling"), {0, 3.1f, 3}, {6, 0.2f, 12});
            // Reaches from y -0.2 to 3.2, into the floor and the ceiling, whose inner faces are at
            // 0 and 3. The overlap leaves no gap for light to pass.
            Slab(Make("Between"), {0, 1.5f, 3}, {6, 3.4f, 0.2f});
            for (float x : {-3.0f, 3.0f}) Slab(Make("Side"), {x, 1.5f, 3}, {0.2f, 3.4f, 12});
            Slab(Make("Back"), {0, 1.5f, -3}, {6, 3.4f, 0.2f});
            Light& lamp = Make("Lamp").AddComponent<Light>();
            lamp.range = 7;
            lamp.intensity = 1.2f;
            lamp.shadows = LightShadows::Soft;
            // From z 5 the range of 7 reaches to z -2, well past the dividing wall at z 3. Only
            // the shadow, not the distance, can keep the camera's room dark.
            lamp.transform().SetPosition({0, 2.8f, lampInThisRoom ? 0.0f : 5.0f});
            StepFrames(2);
        });
        // -1 marks a missing picture; the expectation for the lit room rejects it.
        return image ? MeanBrightness(*image) : -1.0f;
    };
    const float dark = picture(false);
    if (!skipped_.empty()) GTEST_SKIP() << skipped_;
    const float lit = picture(true);
    // The ambient light alone averages (0.04 + 0.04 + 0.06) / 3 = 0.047, so the limit leaves
    // hardly any room for leaked light.
    EXPECT_LT(dark, 0.05f) << "no lamp light through the wall";
    EXPECT_GT(lit, 0.15f);
}

} // namespace
} // namespace nh
