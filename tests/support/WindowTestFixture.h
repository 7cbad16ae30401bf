#pragma once

// A window test fixture: an Xvfb server of the test's own, and a child process that opens an OpenGL
// window on it, draws, and saves a screenshot. Header-only, for test programs that link the renderer.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/render/GlRenderBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderWindow.h"
#include "engine/render/Texture.h"
#include "tests/support/WorldFixture.h"
#include "tests/support/Xvfb.h"

namespace nh::test {

namespace fs = std::filesystem;

// The window and the GL driver live in a child process: the driver keeps allocations for the life
// of its process, which would otherwise fail this program's leak check.
class WindowRenderTest : public WorldFixture {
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
        RenderSystem::Of(World::Current()).SetBackend(std::move(backend));
        RenderSystem::Of(World::Current()).SetScreenSize(160, 120);
        draw();
        const bool saved = RenderSystem::Of(World::Current()).SaveScreenshot(shot_, why);
        RenderSystem::Of(World::Current()).SetBackend(nullptr);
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

} // namespace nh::test
