#include "app/GameData.h"

#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/object/World.h"

namespace nh {

std::filesystem::path GameData::AssetsRoot() {
    if (const char* root = std::getenv("NH_ASSETS"); root && *root) return std::filesystem::path(root);
    return std::filesystem::path(NH_SOURCE_ASSETS);
}

bool GameData::Connect(World& world, const std::filesystem::path& assetsRoot, std::string& startScene,
                       std::string& error) {
    // The scene file reader is not in the engine yet: start in an empty world until it is.
    Log::Info("Scene files are not connected yet: starting in an empty world (assets: ", assetsRoot.string(), ")");
    startScene.clear();
    return true;
}

} // namespace nh
