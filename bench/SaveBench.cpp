#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "bench/AllocationCounter.h"
#include "bench/ShippedScene.h"
#include "core/save/SaveFile.h"
#include "engine/base/Log.h"
#include "engine/object/World.h"
#include "engine/store/DataFolder.h"
#include "engine/store/KeyValueFile.h"
#include "flow/save/SavingManager.h"

// A save of the shipped house with the killer in, into a data folder of the benchmark's own.
namespace nh::bench {
namespace {

constexpr float FrameDelta = 1.0f / 30.0f;

// 0: the save into the slot's memory (what the player waits for; the disk write comes 4 s later);
// 1: the save and its disk write together.
void BM_HouseSave(benchmark::State& state) {
    Log::SetEnabled(false);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("nh-bench-save-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    DataFolder::Set(folder.string());
    SaveFile::Reset();
    {
        World world;
        std::string error;
        if (!LoadShippedScene(world, "House", error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        for (int i = 0; i < 30; ++i) world.Step(FrameDelta);
        SavingManager* saving = SavingManager::Of(world);
        if (!saving) {
            state.SkipWithError("no SavingManager in the house");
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
    SaveFile::Reset();
    DataFolder::Reset();
    std::filesystem::remove_all(folder);
    Log::SetEnabled(true);
}
BENCHMARK(BM_HouseSave)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
} // namespace nh::bench
