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
    RandomGenerator random(7);
    for (int i = 0; i < renderers; ++i) {
        GameObject& go = world.CreateObject("Box");
        go.transform().SetPosition(
            {random.Range(-50.0f, 50.0f), random.Range(0.0f, 5.0f), random.Range(-50.0f, 50.0f)});
        go.AddComponent<MeshRenderer>();
    }
    for (float yaw : {0.0f, 120.0f, 240.0f}) {
        GameObject& go = world.CreateObject("Camera");
        go.transform().SetRotation(Quaternion::Euler(0, yaw, 0));
        go.AddComponent<Camera>().farClipPlane = 40;
    }
}

void BM_Visibility3000Renderers3Cameras(benchmark::State& state) {
    World world;
    Populate(world, 3000);
    RenderSystem& render = world.Service<RenderSystem>();
    render.UpdateVisibility();
    const uint64_t before = AllocationCount();
    for (auto _ : state) {
        render.UpdateVisibility();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 3000);
    state.counters["allocs_per_frame"] = double(AllocationCount() - before) / double(state.iterations());
}
BENCHMARK(BM_Visibility3000Renderers3Cameras);

// Drawing lists and visibility together, as a headless frame does, without keeping the frames.
void BM_HeadlessRenderFrame3000Renderers(benchmark::State& state) {
    World world;
    Populate(world, 3000);
    RenderSystem& render = world.Service<RenderSystem>();
    render.nullBackend()->keepFrames = false;
    for (auto _ : state) {
        render.Render();
        render.UpdateVisibility();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 3000);
}
BENCHMARK(BM_HeadlessRenderFrame3000Renderers);

} // namespace
} // namespace nh::bench
