#include "app/GameData.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/data/Resources.h"
#include "engine/data/SceneFiles.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/object/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/store/DataFolder.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiSystem.h"

namespace nh {

std::filesystem::path GameData::InstalledDataBeside(const std::filesystem::path& program) {
    std::error_code code;
    const std::filesystem::path data = (program.parent_path() / NH_INSTALLED_DATA_FROM_PROGRAM).lexically_normal();
    // The build list marks a data folder; a folder of that name that lacks it is not ours.
    if (std::filesystem::is_regular_file(data / "build.json", code)) return data;
    return {};
}

std::filesystem::path GameData::AssetsRoot() {
    std::error_code code;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", code);
    if (!code)
        if (std::filesystem::path installed = InstalledDataBeside(program); !installed.empty()) return installed;
    if (const char* root = std::getenv("NH_ASSETS"); root && *root) return std::filesystem::path(root);
    return std::filesystem::path(NH_SOURCE_ASSETS);
}

bool GameData::Connect(World& world, const std::filesystem::path& assetsRoot, std::string& startScene,
                       std::string& error) {
    const std::string root = assetsRoot.string();
    Resources::SetRoot(root);
    // A game run from its build finds the voices spoken at build time there; an installed one has them
    // among its data.
    std::error_code noBuild;
    Resources::SetGeneratedRoot(std::filesystem::is_directory(NH_GENERATED_ASSETS, noBuild) ? NH_GENERATED_ASSETS : "");
    std::vector<std::string> layers;
    if (!LoadLayerNames(root, layers, error)) return false;
    LayerMask::SetNames(layers);
    if (!Physics::LoadSettings((assetsRoot / "physics.json").string(), &error)) return false;
    // Made again when missing: the user's cache folder, never the install folder.
    NavigationSystem::SetDefaultCacheFolder((std::filesystem::path(DataFolder::CachePath()) / "navcache").string());
    // World text meshes are laid out by the UI system: make sure every world has one.
    UiSystem::Of(world);
    // Pointers that miss every UI reach the scene's colliders (triggers too) through the main camera:
    // the close-up pieces the player drags and clicks take their presses this way. Water volumes are
    // not in the way: a player standing in the pool still reaches what is in hand.
    EventSystem::Of(world).SetWorldPointerCast(EventSystem::MainCameraCast([](const Ray& ray, RaycastResult& result) {
        const int water = LayerMask::NameToLayer("Water");
        const uint32_t layers = LayerMask::DefaultRaycastLayers & (water >= 0 ? ~LayerMask::Bit(water) : ~0u);
        RaycastHit hit;
        if (!Physics::Raycast(ray, hit, Mathf::Infinity, layers, QueryTriggerInteraction::Collide) || !hit.collider)
            return false;
        result.gameObject = &hit.collider->gameObject();
        result.distance = hit.distance;
        result.worldPosition = hit.point;
        result.worldNormal = hit.normal;
        return true;
    }));
    world.SetSceneSource(std::make_shared<FileSceneSource>(root));
    return LoadBuildList(world, root, startScene, error);
}

} // namespace nh
