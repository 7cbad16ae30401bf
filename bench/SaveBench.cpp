#include <benchmark/benchmark.h>

#include <string>

#include "bench/AllocationCounter.h"
#include "bench/SavedHouse.h"
#include "core/save/SaveFile.h"
#include "engine/store/KeyValueFile.h"

// A save of the shipped house with the killer in, into a data folder of the benchmark's own.
namespace nh::bench {
namespace {

constexpr float FrameDelta = 1.0f / 30.0f;

// 0: the save into the slot's memory (what the player waits for; the disk write comes 4 s later);
// 1: the save and its disk write together.
void BM_HouseSave(benchmark::State& state) {
    BenchDataFolder folder("save");
    {
        World world;
        std::string error;
        SavingManager* saving = SettledHouse(world, FrameDelta, error);
        if (!saving) {
            state.SkipWithError(error.c_str());
            return;
        }
        saving->SaveGameFile(1);
        const bool write = state.range(0) == 1;
        const uint64_t before = AllocationCount();
        for (auto _ : state) {
            saving->SaveGame();
            if (write) saving->FlushPendingWrite();
        }
        state.counters["allocs_per_save"] = double(AllocationCount() - before) / double(state.iterations());
        state.counters["keys"] = double(SaveFile::GetCache().KeyCount());
        saving->CancelPendingWrite(SaveFile::Current);
    }
}
BENCHMARK(BM_HouseSave)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
} // namespace nh::bench
