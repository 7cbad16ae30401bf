#include <benchmark/benchmark.h>

#include <string>

#include "bench/ShippedScene.h"
#include "engine/base/Log.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "world/lift/ElevatorMover.h"

// The lift: a frame of a trip carrying two agents, and building the navigation mesh of the house with
// its loft and lift hall.
namespace nh::bench {
namespace {

void BM_LiftTripFrameTwoAgents(benchmark::State& state) {
    Log::SetEnabled(false);
    World world;
    NavBuildSource floor;
    floor.AddBox({0, -0.25f, 0}, {40, 0.5f, 40});
    NavigationSystem::Of(world).Build(floor, NavCache::Off);
    GameObject& platform = world.CreateObject("Platform");
    platform.AddComponent<Rigidbody>().SetIsKinematic(true);
    platform.AddComponent<BoxCollider>().SetSize({2, 0.1f, 2});
    ElevatorMover& mover = platform.AddComponent<ElevatorMover>();
    mover.MoveSpeed = 0.0001f; // a trip that outlasts the measurement
    for (float x : {-0.5f, 0.5f}) {
        GameObject& rider = world.CreateObject("Rider");
        rider.transform().SetPosition({x, 0, 0});
        CapsuleCollider& body = rider.AddComponent<CapsuleCollider>();
        rider.AddComponent<NavMeshAgent>();
        mover.OnTriggerEnter(body);
    }
    GameObject& stop = world.CreateObject("Stop");
    stop.transform().SetPosition({15, 0, 0});
    world.Step(1.0f / 30);
    mover.ActivateElevator(&stop.transform());
    for (auto _ : state) world.Step(1.0f / 30);
    if (!mover.CheckIfMoving()) state.SkipWithError("the trip ended during the measurement");
}
BENCHMARK(BM_LiftTripFrameTwoAgents)->Unit(benchmark::kMicrosecond);

void BM_GrownHouseNavMeshBuild(benchmark::State& state) {
    Log::SetEnabled(false);
    World world;
    std::string error;
    if (!LoadShippedScene(world, "House", error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    // Arg 0 leaves the loft and lift hall out: the house as it was before it grew.
    if (state.range(0) == 0)
        if (GameObject* loft = GameObject::Find("Loft")) loft->SetActive(false);
    const uint32_t navLayers = 704; // Wall, Ground and Furniture, as the house's surface bakes them
    NavigationSystem& nav = NavigationSystem::Of(world);
    const NavBuildSource source = NavigationSystem::CollectScene(navLayers);
    for (auto _ : state)
        if (!nav.Build(source, NavCache::Off, &error)) state.SkipWithError(error.c_str());
    state.counters["triangles"] = double(source.triangles.size() / 3);
}
BENCHMARK(BM_GrownHouseNavMeshBuild)->ArgName("loft")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace nh::bench
