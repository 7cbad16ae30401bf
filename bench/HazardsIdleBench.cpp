#include <benchmark/benchmark.h>

#include <string>

#include "app/GameData.h"
#include "bench/AllocationCounter.h"
#include "bench/IdleObjects.h"
#include "bench/ShippedScene.h"
#include "engine/base/Log.h"
#include "engine/base/Quaternion.h"
#include "engine/data/Instantiate.h"
#include "engine/input/InputConfig.h"
#include "engine/input/InputSystem.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/physics/Collider.h"
#include "interactables/BearTrap.h"
#include "player/VentEnterExitTrigger.h"

namespace nh::bench {
namespace {

constexpr float Frame = 1.0f / 30.0f;

// Lays `count` objects on a grid over the stair well's pit floor (y -6), away from the player in the
// hall, so the figure is what the hazards cost while nothing touches them.
Vector3 PitSpot(int index, int count) {
    const int columns = 5;
    const int rows = (count + columns - 1) / columns;
    const float x = -8.0f + 4.0f * float(index % columns) / float(columns - 1);
    const float z = rows > 1 ? -2.2f + 4.4f * float(index / columns) / float(rows - 1) : 0.0f;
    return {x, -6.0f, z};
}

// One frame of the demo house with its hazards idle: with `traps` 20, twenty bear traps (the shipped
// template, each hearing the look-at reports and the player's death) and as many vent volumes (trigger
// boxes announcing the player), fifty movables (hinged doors and furniture with their scrape sounds) and
// twenty locks; with 0, the same house without them.
void HazardsIdleFrame(::benchmark::State& state) {
    const int traps = int(state.range(0));
    Log::SetEnabled(false);
    OrsolinClone::BearTrap::SpawnedTraps = 0; // the count outlives each run's world
    World world;
    std::string error;
    if (!LoadShippedScene(world, "House", error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (int i = 0; i < traps; ++i) {
        if (!InstantiateTemplate("BearTrap", nullptr, PitSpot(i, traps), Quaternion::identity())) {
            state.SkipWithError("the BearTrap template did not build");
            return;
        }
        GameObject& vent = world.CreateObject("VentVolume");
        vent.transform().SetPosition(PitSpot(i, traps) + Vector3{0, 1.0f, 0});
        auto& box = vent.AddComponent<BoxCollider>();
        box.SetSize({0.6f, 1.0f, 0.6f});
        box.SetIsTrigger(true);
        vent.AddComponent<OrsolinClone::VentEnterExitTriggerStay>().toggle = true;
    }
    if (traps > 0) {
        // The movables and locks stand on an annex floor well away from the house and the player.
        AddMovables(world, 50, {0, -40, 60});
        AddLocks(world, 20, {-4, -40, 80});
    }

    for (int i = 0; i < 150; ++i) world.Step(Frame); // settle: every start has run, the bodies sleep
    const uint64_t allocations = AllocationCount();
    for (auto _ : state) world.Step(Frame);
    state.counters["traps"] = double(OrsolinClone::BearTrap::SpawnedTraps);
    state.counters["allocs/frame"] =
        ::benchmark::Counter(double(AllocationCount() - allocations) / double(state.iterations()));
}
BENCHMARK(HazardsIdleFrame)->ArgName("traps")->Arg(0)->Arg(20)->Unit(::benchmark::kMicrosecond);

} // namespace
} // namespace nh::bench
