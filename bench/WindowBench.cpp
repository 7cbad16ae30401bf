// Frame time of the demo house drawn by the OpenGL back end in a window on a private Xvfb server
// (Mesa's software renderer there): information only, the numbers depend on the machine's CPU.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "app/GameData.h"
#include "app/Window.h"
#include "bench/XvfbWindow.h"
#include "core/hub/Message.h"
#include "engine/base/Clock.h"
#include "engine/object/World.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRenderBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderWindow.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/Xvfb.h"

namespace nh::bench {
namespace {

constexpr int Width = 1280, Height = 720;
constexpr int Frames = 40;

using test::Xvfb;

// The data connected as the game connects it.
bool ConnectData(World& world, std::string& error) {
    std::string startScene;
    return GameData::Connect(world, GameData::AssetsRoot(), startScene, error);
}

// What the cameras drew in the frame before, to show the house was really on screen.
size_t DrawsOfLastFrame() {
    size_t draws = 0;
    for (const CameraView& view : RenderSystem::Of(World::Current()).BuildFrame().cameras) draws += view.draws.size();
    return draws;
}

// Arguments: how many F6 presses of the retro filters (0 none, 1 CRT, 2 dithered, 3 fewer colours,
// 4 VHS) and whether shadows are on (the High quality level) or off (Low).
void BM_HouseFrameInXvfbWindow(benchmark::State& state) {
    const int filterSteps = static_cast<int>(state.range(0));
    const bool shadows = state.range(1) != 0;
    Xvfb xvfb;
    auto window = OpenXvfbWindow(state, xvfb, Width, Height);
    if (!window) return;
    std::string why;
    {
        World world;
        UiSystem::Of(World::Current());
        if (!ConnectData(world, why) || !world.LoadSceneNow("House", LoadSceneMode::Single, &why)) {
            state.SkipWithError(("The house did not load: " + why).c_str());
            return;
        }
        auto backend = window->CreateBackend(why);
        if (!backend) {
            state.SkipWithError(("No OpenGL back end: " + why).c_str());
            return;
        }
        GlRenderBackend* gl = backend.get();
        RenderSystem::Of(World::Current()).SetBackend(std::move(backend));
        RenderSystem::Of(World::Current()).SetScreenSize(Width, Height);
        RenderSystem::Of(World::Current()).SetQualityLevel(shadows ? 3 : 1);
        constexpr float Dt = 1.0f / 60.0f;
        world.Step(Dt); // first frame: shaders, meshes and textures go to the GPU
        for (int i = 0; i < filterSteps; ++i) Message::Config::CrtToggleEvent.Raise();
        for (int i = 0; i < 20; ++i) world.Step(Dt); // the lamps settle, the filter is in place
        gl->measurePasses = true;
        double totalMs = 0;
        GlRenderBackend::PassTimes passes;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            world.Step(Dt);
            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
            totalMs += took.count();
            state.SetIterationTime(took.count() / 1000.0);
            for (int k = 0; k < GlRenderBackend::PassTimes::Kinds; ++k) passes.ms[k] += gl->lastPassTimes.ms[k];
        }
        const double frames = static_cast<double>(std::max<int64_t>(1, state.iterations()));
        state.counters["ms_per_frame"] = totalMs / frames;
        // Where the drawing went (the GL's clock); the rest of a frame is the game's update.
        state.counters["shadow_ms"] = passes.ms[GlRenderBackend::PassTimes::Shadows] / frames;
        state.counters["scene_ms"] = passes.ms[GlRenderBackend::PassTimes::Scene] / frames;
        state.counters["filter_ms"] = passes.ms[GlRenderBackend::PassTimes::Filters] / frames;
        state.counters["overlay_ms"] = passes.ms[GlRenderBackend::PassTimes::Overlay] / frames;
        state.counters["renderers_drawn"] = static_cast<double>(DrawsOfLastFrame());
        RenderSystem::Of(World::Current()).SetBackend(nullptr);
    }
}

BENCHMARK(BM_HouseFrameInXvfbWindow)
    ->ArgNames({"filter", "shadows"})
    ->Args({0, 1})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Args({3, 1})
    ->Args({4, 1})
    ->Iterations(Frames)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The game's own window paced as the start-up sets it (30 frames a second, sync every second refresh),
// on a display that accepts the sync and never waits: frames_per_second is what a player would get.
void BM_PacedHouseFramesInXvfbWindow(benchmark::State& state) {
    Xvfb xvfb;
    std::string why;
    if (!xvfb.Start(why, Width, Height)) {
        state.SkipWithError(("Skipped: " + why).c_str());
        return;
    }
    setenv("DISPLAY", xvfb.display().c_str(), 1);
    auto window = AppWindow::Open(why);
    if (!window) {
        state.SkipWithError(("Skipped: no OpenGL window on Xvfb: " + why).c_str());
        return;
    }
    {
        World world;
        if (!ConnectData(world, why) || !window->Attach(world, why) ||
            !world.LoadSceneNow("House", LoadSceneMode::Single, &why)) {
            state.SkipWithError(("The house did not load: " + why).c_str());
            return;
        }
        world.targetFrameRate = 30;
        world.vSyncCount = 2;
        double last = RealClock::Seconds();
        for (auto _ : state) {
            const double now = RealClock::Seconds();
            world.Step(static_cast<float>(now - last));
            last = now;
            window->Pace(world, now);
        }
        state.counters["frames_per_second"] = window->measuredFrameRate();
    }
}

BENCHMARK(BM_PacedHouseFramesInXvfbWindow)->Iterations(120)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace nh::bench
