/*
 * Times navigation on one walled storey: path queries through the engine and straight on Detour,
 * crowds of agents, carving by an obstacle, and building the mesh or loading it from the cache.
 * Each benchmark starts from a freshly built mesh in a world of its own, and the points come from
 * a fixed seed, so both query benchmarks ask for the same paths and their times can be compared.
 * The crowd benchmarks call the navigation update directly instead of stepping the world, which
 * leaves the rest of a frame out of the result.
 */
#include <benchmark/benchmark.h>

#include <DetourNavMeshQuery.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/AllocationCounter.h"
#include "bench/NavStorey.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/nav/internal/NavImpl.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"

namespace nh::bench {
namespace {

constexpr float FrameDelta = 1.0f / 30.0f;

// Points at floor height, kept half a metre inside the 30 x 20 m edge. Some may land in a wall, so
// users have to accept the nearest place on the mesh. The braces evaluate left to right, so x is
// drawn before z with any compiler.
std::vector<Vector3> Points(int count) {
    RandomGenerator random(7);
    std::vector<Vector3> points;
    for (int i = 0; i < count; ++i) points.push_back({random.Range(0.5f, 29.5f), 0, random.Range(0.5f, 19.5f)});
    return points;
}

// Owns the world and the cache folder for one benchmark, and keeps the log off for as long as it
// lives.
struct HouseWorld {
    World world;
    std::string folder = (std::filesystem::temp_directory_path() / "nh-nav-bench").string();
    HouseWorld() {
        Log::SetEnabled(false);
        NavigationSettings s = NavigationSettings::Defaults();
        // The folder has to be in the settings before they are applied, so that the cached
        // benchmark writes to a place the destructor can delete.
        s.build.cacheFolder = folder;
        NavigationSystem::Of(world).ApplySettings(s);
        NavigationSystem::Of(world).Build(NavStorey(), NavCache::Off);
    }
    ~HouseWorld() {
        std::error_code ec;
        // The overload with an error code is used because a destructor must not throw if the
        // folder cannot be removed.
        std::filesystem::remove_all(folder, ec);
        Log::SetEnabled(true);
    }
};

void BM_PathQueryEngine(benchmark::State& state) {
    HouseWorld house;
    const std::vector<Vector3> points = Points(64);
    NavMeshPath path;
    size_t i = 0;
    for (auto _ : state) {
        // Query 0 goes from point 0 to point 3, query 1 from point 1 to point 10. The two indices
        // never coincide, since 6i + 3 is odd and so no multiple of 64. The pairs repeat after 64
        // queries.
        NavMesh::CalculatePath(points[i % 64], points[(i * 7 + 3) % 64], NavMesh::AllAreas, path);
        benchmark::DoNotOptimize(path.corners().data());
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PathQueryEngine);

// The same queries straight on Detour: nearest polygons, the corridor and its corners.
void BM_PathQueryRawDetour(benchmark::State& state) {
    HouseWorld house;
    detail::NavImpl& m = detail::NavImpl::Of(house.world);
    const std::vector<Vector3> points = Points(64);
    dtQueryFilter filter = m.Filter(NavMesh::AllAreas);
    const Vector3 ext = m.PathEndExtents();
    // The buffers are made once, outside the loop, so the timed part is Detour's own work. A
    // corner takes three floats, hence 3 * 4096 for 4096 corners.
    std::vector<dtPolyRef> polys(1024);
    std::vector<float> straight(3 * 4096);
    std::vector<unsigned char> flags(4096);
    std::vector<dtPolyRef> refs(4096);
    size_t i = 0;
    for (auto _ : state) {
        const Vector3 a = points[i % 64], b = points[(i * 7 + 3) % 64];
        // Zero is Detour's null polygon. If no polygon lies within the extents the reference stays
        // zero, the searches after it fail and both counts remain zero.
        dtPolyRef sa = 0, sb = 0;
        float pa[3], pb[3];
        m.query->findNearestPoly(&a.x, &ext.x, &filter, &sa, pa);
        m.query->findNearestPoly(&b.x, &ext.x, &filter, &sb, pb);
        int n = 0, ns = 0;
        m.query->findPath(sa, sb, pa, pb, &filter, polys.data(), &n, 1024);
        // The option adds a corner wherever the path crosses into a different area type, not just
        // where it bends.
        m.query->findStraightPath(pa, pb, polys.data(), n, straight.data(), flags.data(), refs.data(), &ns, 4096,
                                  DT_STRAIGHTPATH_AREA_CROSSINGS);
        benchmark::DoNotOptimize(ns);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PathQueryRawDetour);

void BM_Crowd20AgentsPerFrame(benchmark::State& state) {
    HouseWorld house;
    NavigationSystem& nav = NavigationSystem::Of(house.world);
    const std::vector<Vector3> points = Points(64);
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 20; ++i) {
        GameObject& go = house.world.CreateObject("Agent");
        go.transform().SetPosition(points[size_t(i)]);
        agents.push_back(&go.AddComponent<NavMeshAgent>());
        agents.back()->radius = 0.26f;
        // Starts count up and goals count down, agent 0 going to point 63 and agent 19 to point
        // 44, so no agent starts at its own goal.
        agents.back()->SetDestination(points[size_t(63 - i)]);
    }
    size_t next = 0;
    const uint64_t before = AllocationCount();
    for (auto _ : state) {
        nav.Update(FrameDelta);
        // An agent within half a metre of its goal takes the next point from a counter shared by
        // the whole crowd, which keeps the agents walking however long the benchmark runs.
        for (NavMeshAgent* a : agents)
            if (a->remainingDistance() < 0.5f) a->SetDestination(points[next++ % 64]);
    }
    state.SetItemsProcessed(state.iterations() * 20);
    state.counters["allocs_per_frame"] = double(AllocationCount() - before) / double(state.iterations());
}
BENCHMARK(BM_Crowd20AgentsPerFrame);

// Agents chasing a target that moves a little every frame: each agent is sent to the target's new
// place and reads its remaining distance, as a chasing character does every frame.
void BM_CrowdChase(benchmark::State& state) {
    HouseWorld house;
    NavigationSystem& nav = NavigationSystem::Of(house.world);
    const std::vector<Vector3> points = Points(64);
    std::vector<NavMeshAgent*> agents;
    // The agent count must not exceed the 64 points made above, as each agent takes its own.
    for (int i = 0; i < int(state.range(0)); ++i) {
        GameObject& go = house.world.CreateObject("Agent");
        go.transform().SetPosition(points[size_t(i)]);
        agents.push_back(&go.AddComponent<NavMeshAgent>());
        agents.back()->radius = 0.26f;
        agents.back()->stoppingDistance = 0.5f;
    }
    int frame = 0;
    float sum = 0;
    const uint64_t before = AllocationCount();
    for (auto _ : state) {
        // The target walks around the middle room's ring of doorways.
        const float a = float(frame++) * 0.02f;
        // An ellipse round (15, 10), starting at (18.5, 10). At 0.02 rad a frame the target moves
        // at most 0.07 m, about 2.1 m/s, and a round takes some 314 frames.
        const Vector3 target{15 + std::cos(a) * 3.5f, 0, 10 + std::sin(a) * 2.5f};
        // Destinations are set before the update and distances read after it, so a reading already
        // reflects this frame's target.
        for (NavMeshAgent* agent : agents) agent->SetDestination(target);
        nav.Update(FrameDelta);
        for (NavMeshAgent* agent : agents) sum += agent->remainingDistance();
    }
    benchmark::DoNotOptimize(sum);
    state.counters["allocs_per_frame"] = double(AllocationCount() - before) / double(state.iterations());
}
BENCHMARK(BM_CrowdChase)->Arg(5)->Arg(10)->Arg(20)->Unit(benchmark::kMicrosecond);

void BM_ObstacleCarve(benchmark::State& state) {
    HouseWorld house;
    GameObject& go = house.world.CreateObject("Blocker");
    // The wall at x 6 has a doorway from z 1.8 to 3.2. The obstacle, centred at 2.5 and 1.6 m
    // long, spans 1.7 to 3.3 and so closes it completely.
    go.transform().SetPosition({6, 0.5f, 2.5f});
    auto& obstacle = go.AddComponent<NavMeshObstacle>();
    obstacle.size = {1, 1, 1.6f};
    for (auto _ : state) {
        // The pass ends with the obstacle enabled, as it began, so all passes do the same two
        // changes, counted as two items.
        obstacle.SetEnabled(false); // uncarve
        obstacle.SetEnabled(true);  // carve
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_ObstacleCarve);

void BM_BuildHouseMesh(benchmark::State& state) {
    HouseWorld house;
    // The source geometry is prepared once, so the time is that of the build alone.
    const NavBuildSource src = NavStorey();
    for (auto _ : state) NavigationSystem::Of(house.world).Build(src, NavCache::Off);
}
BENCHMARK(BM_BuildHouseMesh)->Unit(benchmark::kMillisecond);

void BM_LoadCachedHouseMesh(benchmark::State& state) {
    HouseWorld house;
    const NavBuildSource src = NavStorey();
    NavigationSystem& nav = NavigationSystem::Of(house.world);
    // The constructor built with the cache off, so this untimed build has to come first to give
    // the timed calls an entry to load.
    nav.Build(src, NavCache::Refresh);
    for (auto _ : state) nav.Build(src, NavCache::Use);
    // Without this check a cache miss would pass unnoticed and the time of a full build would be
    // reported as a load. It looks at the last build.
    if (nav.lastBuildOrigin() != NavigationSystem::BuildOrigin::Cache) state.SkipWithError("the cache was not used");
}
BENCHMARK(BM_LoadCachedHouseMesh)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace nh::bench
