#include <benchmark/benchmark.h>

#include <string>

#include "bench/AllocationCounter.h"
#include "bench/ShippedScene.h"
#include "characters/SightDetectable.h"
#include "engine/base/Log.h"
#include "engine/graph/GraphOwner.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"

namespace nh::bench {
namespace {

constexpr float FrameDelta = 1.0f / 30.0f;

// A frame of the shipped house with the killer's full hunt graph ticking: 0 with the killer switched off
// (the baseline), 1 with the killer searching the house for a player it lost (its agenda, hide points
// and round, the sight watch every frame, the point sorter publishing its lists).
void HouseHuntFrame(::benchmark::State& state) {
    const bool withKiller = state.range(0) != 0;
    Log::SetEnabled(false);
    World world;
    std::string error;
    if (!LoadShippedScene(world, "House", error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    GameObject* player = GameObject::Find("Player");
    GameObject* killer = GameObject::Find("Killer");
    if (!player || !killer) {
        state.SkipWithError("no player or killer in the house");
        return;
    }
    if (!withKiller) killer->SetActive(false);
    for (int i = 0; i < 10; ++i) world.Step(FrameDelta);
    // Seen, then gone from the house: the killer chases, loses the player and hunts. The player leaves in
    // both variants, so that they differ by the killer alone.
    player->GetComponent<Detectable::SightDetectable>()->canScanIllumination = false;
    if (withKiller) killer->GetComponent<GraphOwner>()->SendEvent("PlayerSeen");
    player->transform().SetPosition({40, 0, 40});
    for (int i = 0; i < 300; ++i) world.Step(FrameDelta);
    const uint64_t allocations = AllocationCount();
    for (auto _ : state) world.Step(FrameDelta);
    state.counters["allocs/frame"] =
        ::benchmark::Counter(double(AllocationCount() - allocations) / double(state.iterations()));
    Log::SetEnabled(true);
}
BENCHMARK(HouseHuntFrame)->ArgName("killer")->Arg(0)->Arg(1)->Unit(::benchmark::kMicrosecond);

} // namespace
} // namespace nh::bench
