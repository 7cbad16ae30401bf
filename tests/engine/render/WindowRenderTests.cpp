#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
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
        light.color = {1, 0.5f, 0, 1};
        light.transform().SetPosition({0, 0, -2});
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
        camera.backgroundColor = {0.5f, 0.5f, 0.5f, 1};
        camera.gameObject().AddComponent<GammaFilter>().gamma = 2.0f;
        StepFrames(1);
    });
    if (!skipped_.empty()) GTEST_SKIP() << skipped_;
    ASSERT_TRUE(image);
    EXPECT_NEAR(image->GetPixel(10, 10).r, 0.71f, 0.04f); // 0.5 ^ (1 / 2)
}

TEST_F(WindowRenderTest, FogTurnsFarSurfacesToTheFogColour) {
    auto image = Draw([&] {
        Camera& camera = Make("Camera").AddComponent<Camera>();
        camera.clearFlags = CameraClearFlags::SolidColor;
        camera.backgroundColor = Color::green();
        camera.fogEnabled = true;
        camera.fogColor = Color::red();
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
    EXPECT_LT(fogged.g, 0.1f);
    EXPECT_GT(image->GetPixel(2, 2).g, 0.9f); // beyond the wall's edge: the background
}

TEST_F(WindowRenderTest, ScreenInTheWorldShowsWhatItsCameraDrew) {
    auto image = Draw([&] {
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
        renderer.material().SetShader("Unlit/Texture");
        renderer.material().SetMainTexture(target);
        StepFrames(2);
    });
    if (!skipped_.empty()) GTEST_SKIP() << skipped_;
    ASSERT_TRUE(image);
    const Color centre = image->GetPixel(80, 60);
    EXPECT_GT(centre.r, 0.9f);
    EXPECT_LT(centre.b, 0.1f);
    EXPECT_GT(image->GetPixel(2, 2).b, 0.9f);
}

} // namespace
} // namespace nh
