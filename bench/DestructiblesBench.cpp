#include <benchmark/benchmark.h>

#include <vector>

#include "bench/AllocationCounter.h"
#include "core/hub/Message.h"
#include "engine/base/Log.h"
#include "engine/object/GameObject.h"
#include "engine/object/World.h"
#include "engine/physics/Collider.h"
#include "interactables/Destructable.h"
#include "interactables/ObjectPooler.h"

namespace nh::bench {
namespace {

// A shot that hits none of N destructibles: every enabled destructible hears every shot and
// compares the collider, so this is what each round costs a room full of breakables.
void ShotHeardByDestructibles(::benchmark::State& state) {
    Log::SetEnabled(false);
    World world;
    for (int i = 0; i < state.range(0); ++i) {
        GameObject& go = world.CreateObject("Crate");
        go.AddComponent<BoxCollider>();
        go.AddComponent<Destructable>();
    }
    world.Step(1.0f / 30.0f);
    Collider& wall = world.CreateObject("Wall").AddComponent<BoxCollider>();
    const Vector3 at{1, 2, 3};
    const uint64_t allocationsBefore = AllocationCount();
    for (auto _ : state) {
        Message::GunDamageEvent.Raise(&wall, 34.0f, at);
        benchmark::ClobberMemory();
    }
    state.counters["allocs"] = static_cast<double>(AllocationCount() - allocationsBefore);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ShotHeardByDestructibles)->Arg(10)->Arg(100)->Arg(1000);

// Taking an effect from a pool of N where only the last one is free (the longest scan), and from
// a pool with none free and no growth (the scan that gives nothing).
void PoolTakesTheLastFree(::benchmark::State& state) {
    Log::SetEnabled(false);
    World world;
    GameObject& root = world.CreateObject("Pool");
    root.SetActive(false);
    auto& pool = root.AddComponent<ObjectPooler>();
    root.SetActive(true);
    for (int i = 0; i < state.range(0); ++i) {
        GameObject& effect = world.CreateObject("Spark", &root.transform());
        effect.SetTag("Hit");
        pool.poolList.emplace_back(&effect);
    }
    world.Step(1.0f / 30.0f);
    const bool exhausted = state.range(1) != 0;
    const size_t count = pool.poolList.size();
    for (size_t i = 0; i < count; ++i) pool.poolList[i].Get()->SetActive(exhausted || i + 1 < count);
    const uint64_t allocationsBefore = AllocationCount();
    for (auto _ : state) benchmark::DoNotOptimize(pool.GetPooledObject("Hit"));
    state.counters["allocs"] = static_cast<double>(AllocationCount() - allocationsBefore);
}
BENCHMARK(PoolTakesTheLastFree)->Args({16, 0})->Args({256, 0})->Args({256, 1});

} // namespace
} // namespace nh::bench
