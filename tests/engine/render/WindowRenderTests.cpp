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
#include "tests/support/WorldFixture.h"

namespace nh {
namespace {

namespace fs = std::filesystem;

// An X server of our own on a display it picks, gone when this goes.
class Xvfb {
public:
    bool Start(std::string& why) {
        int fds[2];
        if (pipe(fds) != 0) return why = "no pipe", false;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "320x240x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (pid_ < 0) return close(fds[0]), why = "fork failed", false;
        pollfd p{fds[0], POLLIN, 0};
        std::string number;
        while (poll(&p, 1, 15000) > 0) {
            char c;
            if (read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        close(fds[0]);
        if (number.empty()) return why = "Xvfb did not start (is it installed?)", false;
        display_ = ":" + number;
        return true;
    }
    const std::string& display() const { return display_; }
    ~Xvfb() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// The window and the GL driver live in a child process: the driver keeps allocations for the life
// of its process, which would otherwise fail this program's leak check.
class WindowRenderTest : public test::WorldFixture {
protected:
    void SetUp() override {
        std::string why;
        if (!xvfb_.Start(why)) GTEST_SKIP() << "Skipped: " << why;
        shot_ = (fs::temp_directory_path() / ("nh-shot-" + std::to_string(getpid()) + ".png")).string();
    }
    void TearDown() override {
        std::error_code ignored;
        if (!shot_.empty()) fs::remove(shot_, ignored);
    }

    // Runs `draw` with a window and the OpenGL back end in a child process, then saves the screen
    // to shot_. Returns "" when it worked, else what went wrong ("skip: ..." when there is no window).
    std::string DrawInChild(const std::function<void()>& draw) {
        int fds[2];
        if (pipe(fds) != 0) return "no pipe";
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            std::string message = ChildDraw(draw);
            [[maybe_unused]] auto written = write(fds[1], message.data(), message.size());
            close(fds[1]);
            _exit(0);
        }
        close(fds[1]);
        std::string message;
        char buffer[256];
        for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) message.append(buffer, static_cast<size_t>(n));
        close(fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the drawing process crashed";
        return message;
    }

    std::string ChildDraw(const std::function<void()>& draw) {
        setenv("DISPLAY", xvfb_.display().c_str(), 1);
        RenderWindow::Options options;
        options.width = 160;
        options.height = 120;
        options.hidden = true;
        std::string why;
        auto window = RenderWindow::Open(options, why);
        if (!window) return "skip: no OpenGL window on Xvfb: " + why;
        auto backend = window->CreateBackend(why);
        if (!backend) return "no OpenGL back end: " + why;
        RenderSystem::Get().SetBackend(std::move(backend));
        RenderSystem::Get().SetScreenSize(160, 120);
        draw();
        const bool saved = RenderSystem::Get().SaveScreenshot(shot_, why);
        RenderSystem::Get().SetBackend(nullptr);
        return saved ? "" : why;
    }

    std::shared_ptr<Texture2D> Draw(const std::function<void()>& draw) {
        const std::string message = DrawInChild(draw);
        if (message.starts_with("skip: ")) {
            skipped_ = message;
            return nullptr;
        }
        EXPECT_EQ(message, "");
        std::string error;
        auto image = Texture2D::LoadPng(shot_, error);
        EXPECT_TRUE(image) << error;
        return image;
    }

    Xvfb xvfb_;
    std::string shot_;
    std::string skipped_;
};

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
        overlay.vertices = {{{0, 0}, {0, 0}, Color::green()}, {{20, 0}, {1, 0}, Color::green()},
                            {{20, 20}, {1, 1}, Color::green()}, {{0, 20}, {0, 1}, Color::green()}};
        overlay.indices = {0, 1, 2, 0, 2, 3};
        overlay.batches.push_back({nullptr, false, 0, 0, 0, 0, 0, 6});
        RenderSystem::Get().SetOverlay(&overlay);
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
