#include "app/GameData.h"

#include <cstdlib>
#include <memory>

#include "engine/data/Resources.h"
#include "engine/data/SceneFiles.h"
#include "engine/object/World.h"

namespace nh {

std::filesystem::path GameData::AssetsRoot() {
    if (const char* root = std::getenv("NH_ASSETS"); root && *root) return std::filesystem::path(root);
    return std::filesystem::path(NH_SOURCE_ASSETS);
}

bool GameData::Connect(World& world, const std::filesystem::path& assetsRoot, std::string& startScene,
                       std::string& error) {
    const std::string root = assetsRoot.string();
    Resources::SetRoot(root);
    world.SetSceneSource(std::make_shared<FileSceneSource>(root));
    return LoadBuildList(world, root, startScene, error);
}

} // namespace nh
