/*
 * Times culling alone, drawing plus culling, and a whole world step, over the same boxes and
 * cameras. The three benchmarks fill a fresh World through Populate and run their work once before
 * reading the allocation counter, so what that first pass allocates is not counted. ReportPerFrame
 * then turns the totals into rates once the timed loop has ended.
 */
#include <benchmark/benchmark.h>

#include "bench/AllocationCounter.h"
#include "engine/base/Random.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/render/Camera.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"

namespace nh::bench {
namespace {

// A house-sized spread of boxes seen by three cameras facing different ways.
void Populate(World& world, int renderers) {
    // A fixed seed gives every run the same layout, so timings can be compared. The braces below
    // draw x, y and z in that order; reordering the draws moves the boxes.
    RandomGenerator random(7);
    for (int i = 0; i < renderers; ++i) {
        GameObject& go = world.CreateObject("Box");
        go.transform().SetPosition(
            {random.Range(-50.0f, 50.0f), random.Range(0.0f, 5.0f), random.Range(-50.0f, 50.0f)});
        go.AddComponent<MeshRenderer>();
    }
    // Boxes reach 50 units along x and z, past the far plane at 40, so distance as well as
    // direction can rule one out.
    for (float yaw : {0.0f, 120.0f, 240.0f}) {
        GameObject& go = world.CreateObject("Camera");
        go.transform().SetRotation(Quaternion::Euler(0, yaw, 0));
        go.AddComponent<Camera>().farClipPlane = 40;
    }
}

void ReportPerFrame(benchmark::State& state, int renderers, uint64_t allocationsBefore) {
    // Items are renderers, not renderer and camera pairs: 200 iterations over 1,000 boxes count as
    // 200,000.
    state.SetItemsProcessed(state.iterations() * renderers);
    state.counters["allocs_per_frame"] = double(AllocationCount() - allocationsBefore) / double(state.iterations());
}

void BM_Visibility3Cameras(benchmark::State& state) {
    const auto renderers = static_cast<int>(state.range(0));
    World world;
    Populate(world, renderers);
    RenderSystem& render = world.Service<RenderSystem>();
    render.UpdateVisibility();
    const uint64_t before = AllocationCount();
    for (auto _ : state) {
        render.UpdateVisibility();
        // Makes the compiler treat memory as observed, so the pass's writes cannot be dropped as
        // unused.
        benchmark::ClobberMemory();
    }
    ReportPerFrame(state, renderers, before);
}
BENCHMARK(BM_Visibility3Cameras)->Arg(1'000)->Arg(3'000)->Arg(10'000);

// Drawing lists and visibility together, as a headless frame does, without keeping the frames.
void BM_HeadlessRenderFrame3Cameras(benchmark::State& state) {
    const auto renderers = static_cast<int>(state.range(0));
    World world;
    Populate(world, renderers);
    RenderSystem& render = world.Service<RenderSystem>();
    render.nullBackend()->keepFrames = false;
    render.Render();
    render.UpdateVisibility();
    const uint64_t before = AllocationCount();
    for (auto _ : state) {
        render.Render();
        render.UpdateVisibility();
        benchmark::ClobberMemory();
    }
    ReportPerFrame(state, renderers, before);
}
BENCHMARK(BM_HeadlessRenderFrame3Cameras)->Arg(1'000)->Arg(3'000)->Arg(10'000)->Unit(benchmark::kMicrosecond);

// The same through the frame loop, whose visibility phase follows its render phase.
void BM_HeadlessWorldFrame3Cameras(benchmark::State& state) {
    const auto renderers = static_cast<int>(state.range(0));
    World world;
    Populate(world, renderers);
    // Set before the first step, so the untimed frame is not kept either.
    world.Service<RenderSystem>().nullBackend()->keepFrames = false;
    world.Step(1.0f / 30.0f);
    const uint64_t before = AllocationCount();
    for (auto _ : state) {
        world.Step(1.0f / 30.0f);
        benchmark::ClobberMemory();
    }
    ReportPerFrame(state, renderers, before);
}
BENCHMARK(BM_HeadlessWorldFrame3Cameras)->Arg(1'000)->Arg(3'000)->Arg(10'000)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace nh::bench
