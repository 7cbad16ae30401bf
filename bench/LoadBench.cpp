#include <benchmark/benchmark.h>

#include <string>

#include "bench/AllocationCounter.h"
#include "bench/SavedHouse.h"
#include "core/save/SaveFile.h"

// Loading a full save of the shipped house (killer, dog, captives, every saved list) from a data
// folder of the benchmark's own.
namespace nh::bench {
namespace {

constexpr float FrameDelta = 1.0f / 30.0f;

// 0: LoadGame alone, restoring every subsystem into a freshly built house;
// 1: what the player waits for after the load request: the house of build index 2 built afresh and
//    restored by its start-up.
void BM_HouseLoad(benchmark::State& state) {
    BenchDataFolder folder("load");
    {
        World world;
        std::string error;
        SavingManager* saving = SettledHouse(world, FrameDelta, error);
        if (!saving) {
            state.SkipWithError(error.c_str());
            return;
        }
        saving->SaveGameFile(1);
        saving->FlushPendingWrite();
        const bool withScene = state.range(0) == 1;
        const uint64_t before = AllocationCount();
        for (auto _ : state) {
            state.PauseTiming();
            if (!withScene) {
                world.LoadSceneNow("House", LoadSceneMode::Single, &error);
                world.Step(FrameDelta);
                saving = SavingManager::Of(world);
                state.ResumeTiming();
                saving->LoadGame();
                state.PauseTiming();
            } else {
                state.ResumeTiming();
                // The start-up's timer calls LoadGame on the house's second frame.
                world.LoadSceneNow("HouseLoad", LoadSceneMode::Single, &error);
                world.Step(FrameDelta);
                world.Step(FrameDelta);
                state.PauseTiming();
            }
            world.Step(FrameDelta);
            state.ResumeTiming();
        }
        state.counters["allocs_per_load"] = double(AllocationCount() - before) / double(state.iterations());
        state.counters["keys"] = double(SaveFile::GetCache().KeyCount());
    }
}
BENCHMARK(BM_HouseLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Repetitions(5);

} // namespace
} // namespace nh::bench
