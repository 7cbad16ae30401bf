/*
 * Times the killer's share of a frame and one pass of the distance tick, and reports allocations
 * beside the time. Each benchmark call builds a fresh Storey, fills its world, and reads the
 * allocation counter just before the timed loop, so set-up stays out of the averages. The random
 * points come from fixed seeds, so repeated calls get the same layout and the same sequence of
 * destinations.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/AllocationCounter.h"
#include "bench/KillerRig.h"
#include "bench/NavStorey.h"
#include "characters/CalculatePathLength.h"
#include "characters/DistancePlayerMaster.h"
#include "characters/DistancePlayerMine.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/nav/NavigationSystem.h"

// The killer's own costs: its motor, navigation and animation in a frame, and the shared tick that
// measures path distances to the player.
namespace nh::bench {
namespace {

constexpr float FrameDelta = 1.0f / 30.0f;

// The world with its navigation and colliders, built in the constructor. The destructor body runs
// before the members are destroyed, so the folder is removed while the world still exists, and
// logging is switched on whatever its state was before.
struct Storey {
    World world;
    std::string folder = (std::filesystem::temp_directory_path() / "nh-killer-bench").string();
    Storey() {
        Log::SetEnabled(false);
        NavigationSettings s = NavigationSettings::Defaults();
        s.build.cacheFolder = folder;
        // Applied before Build, so that the build runs under these settings.
        NavigationSystem::Of(world).ApplySettings(s);
        const NavBuildSource storey = NavStorey();
        NavigationSystem::Of(world).Build(storey, NavCache::Off);
        StoreyColliders(world, storey);
    }
    ~Storey() {
        // The error_code overload reports failure without throwing, which matters in a destructor.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        Log::SetEnabled(true);
    }
};

// A frame of the storey: 0 without the killer (the baseline), 1 with the killer walking between random
// points, 2 with it running.
void BM_KillerFrame(benchmark::State& state) {
    Storey storey;
    Humanoid::Agent::NavigationController* killer = nullptr;
    if (state.range(0) > 0) {
        killer = &MakeKiller(storey.world, {3, 0, 2.5f});
        storey.world.Step(FrameDelta);
        if (state.range(0) == 2) killer->SetSpeed(Humanoid::Agent::NavigationController::SpeedNav::Run);
    }
    RandomGenerator random(3);
    const auto next = [&] { return Vector3{random.Range(1.0f, 29.0f), 0, random.Range(1.0f, 19.0f)}; };
    if (killer) killer->NavTo(next());
    const uint64_t before = AllocationCount();
    for (auto _ : state) {
        // The limit of 0.5 lies above the rig's stopping distance of 0.3, so a new destination is
        // given before the agent comes to rest. With a limit below 0.3 it could stand still for
        // the rest of the run.
        if (killer && killer->agent()->remainingDistance() < 0.5f) killer->NavTo(next());
        storey.world.Step(FrameDelta);
    }
    // Allocations made by NavTo inside the loop count too, spread over all frames.
    state.counters["allocs_per_frame"] = double(AllocationCount() - before) / double(state.iterations());
}
BENCHMARK(BM_KillerFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// One pass of the shared distance tick over `records` records spread over the storey, all within range
// and measured every pass.
void BM_PathDistancePass(benchmark::State& state) {
    Storey storey;
    GameObject& player = storey.world.CreateObject("Player");
    player.SetTag("Player");
    player.transform().SetPosition({15, 0, 10});
    GameObject& masterObject = storey.world.CreateObject("Master");
    auto& master = masterObject.AddComponent<NavDist::DistancePlayerMaster>();
    master.calculatePathLength = &storey.world.CreateObject("Probe").AddComponent<NavDist::CalculatePathLength>();
    RandomGenerator random(11);
    const int records = int(state.range(0));
    for (int i = 0; i < records; ++i) {
        GameObject& o = storey.world.CreateObject("Record");
        o.transform().SetPosition({random.Range(1.0f, 29.0f), 0, random.Range(1.0f, 19.0f)});
        // The farthest corner lies 14 by 9 from the player, about 16.6 in a straight line, so 40
        // leaves room for detours around walls.
        o.AddComponent<NavDist::DistancePlayerMine>().MaxDistance = 40;
    }
    for (int i = 0; i < 4; ++i) storey.world.Step(FrameDelta);
    float sum = 0;
    const uint64_t before = AllocationCount();
    for (auto _ : state) {
        master.Pass();
        // Reading a result and keeping the sum alive stops the compiler from treating the measured
        // value as unused. It needs at least one registered record.
        sum += master.registered.front()->DistanceNavMesh;
    }
    benchmark::DoNotOptimize(sum);
    state.counters["records"] = double(master.registered.size());
    state.counters["allocs_per_pass"] = double(AllocationCount() - before) / double(state.iterations());
}
BENCHMARK(BM_PathDistancePass)->Arg(50)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace nh::bench
