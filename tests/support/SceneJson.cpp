/*
 * Serves scenes from JSON strings held in memory, so a test can load one through the world's
 * ordinary scene loading. LoadSceneFromJson stores one text under its name, hands the source to
 * the world, and the world then builds from that text.
 */
#include "tests/support/SceneJson.h"

#include "engine/data/Resources.h"
#include "engine/data/SceneFiles.h"

namespace nh::test {

JsonScenes::JsonScenes(std::string assetsRoot) : assetsRoot_(std::move(assetsRoot)) {}

bool JsonScenes::Exists(std::string_view name) const { return texts.find(name) != texts.end(); }

bool JsonScenes::Build(std::string_view name, Scene& scene, std::string& error) {
    auto it = texts.find(name);
    return BuildSceneFromText(it->second, std::string(name) + ".scene.json", scene, assetsRoot_, error);
}

bool LoadSceneFromJson(World& world, std::string_view json, std::string* error, std::string_view name) {
    auto source = std::make_shared<JsonScenes>(Resources::Root());
    source->texts[std::string(name)] = std::string(json);
    // The source must be in place before the load, which looks the name up in it.
    world.SetSceneSource(source);
    return world.LoadSceneNow(name, LoadSceneMode::Single, error);
}

} // namespace nh::test
