#include <benchmark/benchmark.h>

#include <string>

#include "bench/AllocationCounter.h"
#include "engine/base/Random.h"
#include "engine/data/Resources.h"
#include "engine/object/GameObject.h"
#include "engine/object/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "world/flies/FliesSystem.h"

namespace {

// Ten clouds built as the house builds its flies (the shipped "Fly" template with its trail, a meshless
// renderer for the visibility test), all in view of the main camera so that every fly moves and every
// trail is rebuilt each frame: one frame of the whole world, against the same world with the clouds
// switched off.
struct CloudsWorld {
    static constexpr int Clouds = 10;
    CloudsWorld(int fliesEach, bool active) {
        nh::Resources::SetRoot(NH_SOURCE_ASSETS);
        nh::Random::InitState(7);
        nh::GameObject& eye = world.CreateObject("Camera");
        eye.SetTag("MainCamera");
        eye.AddComponent<nh::Camera>();
        eye.transform().SetPosition({0, 1, -3});
        for (int i = 0; i < Clouds; ++i) {
            nh::GameObject& cloudObject = world.CreateObject("Flies" + std::to_string(i + 1));
            cloudObject.transform().SetPosition({0.6f * float(i % 5) - 1.2f, 1.0f + 0.5f * float(i / 5), 2});
            cloudObject.AddComponent<nh::MeshRenderer>().primitive = nh::PrimitiveType::None;
            auto& cloud = cloudObject.AddComponent<FliesSystem>();
            cloud.count = fliesEach;
            cloud.radius = 0.4f;
            cloud.useRandom = true;
            cloud.randomForward = {0.4f, 0.8f};
            cloud.randomAngular = {3, 6};
            cloudObject.SetActive(active);
        }
    }
    void Frame() { world.Step(1.0f / 30); }
    nh::World world;
};

void Frames(benchmark::State& state, bool active) {
    CloudsWorld clouds(int(state.range(0)), active);
    for (int warm = 0; warm < 60; ++warm) clouds.Frame();
    const uint64_t allocations = nh::bench::AllocationCount();
    for (auto _ : state) clouds.Frame();
    state.counters["allocs/frame"] =
        double(nh::bench::AllocationCount() - allocations) / double(std::max<int64_t>(1, state.iterations()));
}

void BM_FrameWithoutFlies(benchmark::State& state) { Frames(state, false); }
void BM_FrameWithTenClouds(benchmark::State& state) { Frames(state, true); }

} // namespace

// Flies per cloud: the house's (5..8 flies) and the most a cloud may have (20).
BENCHMARK(BM_FrameWithoutFlies)->Arg(6)->Arg(20);
BENCHMARK(BM_FrameWithTenClouds)->Arg(6)->Arg(20);
