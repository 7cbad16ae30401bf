#include <benchmark/benchmark.h>

#include <string>

#include "app/GameData.h"
#include "bench/AllocationCounter.h"
#include "bench/IdleObjects.h"
#include "core/platform/PlatformSceneController.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "interactables/DoorOpenByKiller.h"
#include "interactables/DragRigidbody.h"
#include "interactables/MoveInteractable.h"
#include "world/PhysicsAudioMoving.h"

namespace nh::bench {
namespace {

// One frame (1/30 s, one physics step) of a storey holding `movables` movables at rest: half of them hinged
// doors on the door layer with their door-stop trigger, half of them furniture standing on the floor (so
// their bodies touch it), each with its scrape sound; a player with the drag beside it, nobody holding
// anything. Arg 1 is the performance mode: on (1) as the game ships, the scrapes step only from the
// movables' own calls; off (0) each scrape also steps every frame. 0 movables is the empty storey.
void MovablesIdle(::benchmark::State& state) {
    const int movables = int(state.range(0));
    PlatformSceneController::PerformanceMode = state.range(1) != 0;
    Log::SetEnabled(false);
    World world;
    std::string start, error;
    if (!GameData::Connect(world, GameData::AssetsRoot(), start, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    GameObject& player = world.CreateObject("Player");
    player.SetTag("Player");
    player.AddComponent<OrsolinClone::DragRigidbody>().SetEnabled(false);

    AddMovables(world, movables, Vector3::zero());
    for (int i = 0; i < 150; ++i) world.Step(1.0f / 30.0f); // everything starts, lands and falls asleep
    const uint64_t allocations = AllocationCount();
    for (auto _ : state) world.Step(1.0f / 30.0f);
    state.counters["allocs/frame"] =
        ::benchmark::Counter(double(AllocationCount() - allocations) / double(state.iterations()));
    PlatformSceneController::PerformanceMode = false;
}
BENCHMARK(MovablesIdle)
    ->ArgNames({"movables", "performanceMode"})
    ->Args({0, 1})
    ->Args({50, 1})
    ->Args({0, 0})
    ->Args({50, 0})
    ->Unit(::benchmark::kMicrosecond);

} // namespace
} // namespace nh::bench
