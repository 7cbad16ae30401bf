#include <benchmark/benchmark.h>

#include <string>

#include "bench/AllocationCounter.h"
#include "engine/base/Random.h"
#include "engine/object/GameObject.h"
#include "engine/object/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "world/BugsAI.h"
#include "world/insects/SwarmAI.h"

namespace {

// A swarm built as the house builds its insects (a moving trigger, an empty renderer for the
// visibility test, the model and the hidden splat below), seen by one camera so that bursts and rests
// come and go: one frame of the whole world, against the same world with the swarm switched off.
struct SwarmWorld {
    SwarmWorld(int count, bool active) {
        nh::Random::InitState(7);
        nh::Camera& camera = world.CreateObject("Camera").AddComponent<nh::Camera>();
        camera.transform().SetPosition({0, 2, -4});
        nh::GameObject& swarmObject = world.CreateObject("Swarm");
        swarmObject.SetActive(false);
        auto& swarm = swarmObject.AddComponent<SwarmAI>();
        for (int i = 0; i < count; ++i) {
            nh::GameObject& insect = world.CreateObject("Bug" + std::to_string(i + 1), &swarmObject.transform());
            insect.SetTag("Bug");
            insect.transform().SetLocalPosition({0.12f * float(i % 10), 0, 0.12f * float(i / 10)});
            auto& trigger = insect.AddComponent<nh::BoxCollider>();
            trigger.SetSize({0.08f, 0.05f, 0.12f}); // as the house's insects
            trigger.SetIsTrigger(true);
            insect.AddComponent<nh::MeshRenderer>().primitive = nh::PrimitiveType::None;
            nh::GameObject& model = world.CreateObject("Model", &insect.transform());
            model.AddComponent<nh::MeshRenderer>();
            nh::GameObject& splat = world.CreateObject("Splat", &insect.transform());
            splat.SetActive(false);
            auto& bug = insect.AddComponent<BugsAI>();
            bug.SpeedRange = {0.1f, 0.2f};
            bug.ScaleRange = {0.8f, 1.2f};
            bug.RunRange = {0.2f, 0.6f};
            bug.WaitRange = {0.2f, 0.6f};
            bug.Bug = &model;
            bug.splat = &splat;
            swarm.Bugs.emplace_back(&bug);
        }
        swarm.xRegionSize = {-0.6f, 0.6f};
        swarm.yRegionSize = {-0.5f, 0.5f};
        swarmObject.SetActive(active);
    }
    void Frame() { world.Step(1.0f / 30); }
    nh::World world;
};

void Frames(benchmark::State& state, bool active) {
    SwarmWorld swarm(int(state.range(0)), active);
    for (int warm = 0; warm < 60; ++warm) swarm.Frame();
    const uint64_t allocations = nh::bench::AllocationCount();
    for (auto _ : state) swarm.Frame();
    state.counters["allocs/frame"] =
        double(nh::bench::AllocationCount() - allocations) / double(std::max<int64_t>(1, state.iterations()));
}

void BM_FrameWithoutSwarm(benchmark::State& state) { Frames(state, false); }
void BM_FrameWithSwarm(benchmark::State& state) { Frames(state, true); }

} // namespace

BENCHMARK(BM_FrameWithoutSwarm)->Arg(20)->Arg(100);
BENCHMARK(BM_FrameWithSwarm)->Arg(20)->Arg(100);
