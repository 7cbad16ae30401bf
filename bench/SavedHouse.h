#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

#include "bench/ShippedScene.h"
#include "core/save/SaveFile.h"
#include "engine/base/Log.h"
#include "engine/object/World.h"
#include "engine/store/DataFolder.h"
#include "flow/save/SavingManager.h"

namespace nh::bench {

// A data folder of the benchmark's own for the slot files, with logging off and the storage facade
// emptied; all of it is put back, and the folder removed, when it goes (a skipped run included).
class BenchDataFolder {
public:
    explicit BenchDataFolder(std::string_view name)
        : folder_(std::filesystem::temp_directory_path() /
                  ("nh-bench-" + std::string(name) + "-" + std::to_string(::getpid()))) {
        Log::SetEnabled(false);
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        DataFolder::Set(folder_.string());
        SaveFile::Reset();
    }
    ~BenchDataFolder() {
        SaveFile::Reset();
        DataFolder::Reset();
        std::filesystem::remove_all(folder_);
        Log::SetEnabled(true);
    }
    BenchDataFolder(const BenchDataFolder&) = delete;
    BenchDataFolder& operator=(const BenchDataFolder&) = delete;

private:
    std::filesystem::path folder_;
};

// The shipped house loaded and played for a second, so that everything a save reads has started: its
// save system, or null with `error`.
inline SavingManager* SettledHouse(World& world, float frameDelta, std::string& error) {
    if (!LoadShippedScene(world, "House", error)) return nullptr;
    for (int i = 0; i < 30; ++i) world.Step(frameDelta);
    SavingManager* saving = SavingManager::Of(world);
    if (!saving) error = "no SavingManager in the house";
    return saving;
}

} // namespace nh::bench
