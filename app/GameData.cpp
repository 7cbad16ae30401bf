#include "app/GameData.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/data/Resources.h"
#include "engine/data/SceneFiles.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/object/World.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/store/DataFolder.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiSystem.h"

namespace nh {

namespace {
constexpr float WorldPointerReach = 100.0f; // metres
}

std::filesystem::path GameData::AssetsRoot() {
    if (const char* root = std::getenv("NH_ASSETS"); root && *root) return std::filesystem::path(root);
    return std::filesystem::path(NH_SOURCE_ASSETS);
}

bool GameData::Connect(World& world, const std::filesystem::path& assetsRoot, std::string& startScene,
                       std::string& error) {
    const std::string root = assetsRoot.string();
    Resources::SetRoot(root);
    std::vector<std::string> layers;
    if (!LoadLayerNames(root, layers, error)) return false;
    LayerMask::SetNames(layers);
    if (!Physics::LoadSettings((assetsRoot / "physics.json").string(), &error)) return false;
    NavigationSystem::SetDefaultCacheFolder((std::filesystem::path(DataFolder::Path()) / "navcache").string());
    // World text meshes are laid out by the UI system: make sure every world has one.
    UiSystem::Of(World::Current());
    // A press that reaches no UI goes to the 3D object under the pointer: the close-up puzzles' pieces take
    // mouse clicks and taps this way.
    EventSystem::Of(world).SetWorldPointerCast(EventSystem::MainCameraCast([](const Ray& ray, RaycastResult& hit) {
        RaycastHit physicsHit;
        if (!Physics::Raycast(ray, physicsHit, WorldPointerReach)) return false;
        hit.gameObject = physicsHit.gameObject();
        hit.distance = physicsHit.distance;
        hit.worldPosition = physicsHit.point;
        hit.worldNormal = physicsHit.normal;
        return true;
    }));
    world.SetSceneSource(std::make_shared<FileSceneSource>(root));
    return LoadBuildList(world, root, startScene, error);
}

} // namespace nh
