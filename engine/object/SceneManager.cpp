/*
 * Forwards scene calls to the current World, which holds the loaded scenes. A load by build index
 * is first turned into a name from the build list and then takes the same path as a load by name;
 * the last argument of RequestLoad tells an asynchronous request from a plain one. No state is
 * kept here, so a call acts on whichever World is current at that moment.
 */
#include "engine/object/SceneManager.h"

#include <string>

#include "engine/base/Log.h"

namespace nh {

namespace {
World& W() { return World::Current(); }

// With three scenes in the list, 0 to 2 give their names, while -1 and 3 give an empty one, which
// the callers take as failure.
std::string NameForIndex(int buildIndex) {
    const auto& list = W().buildList();
    if (buildIndex < 0 || buildIndex >= static_cast<int>(list.size())) return {};
    return list[static_cast<size_t>(buildIndex)];
}

std::shared_ptr<AsyncOperation> FailedIndex(int buildIndex) {
    Log::Error("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded: the build list has " +
               std::to_string(W().buildList().size()) + " scenes");
    return W().RequestLoad("", LoadSceneMode::Single, true); // a failed, finished operation
}
} // namespace

void SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) { W().RequestLoad(name, mode, false); }

void SceneManager::LoadScene(int buildIndex, LoadSceneMode mode) {
    const std::string name = NameForIndex(buildIndex);
    if (name.empty()) {
        FailedIndex(buildIndex);
        return;
    }
    W().RequestLoad(name, mode, false);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
    return W().RequestLoad(name, mode, true);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
    const std::string name = NameForIndex(buildIndex);
    if (name.empty()) return FailedIndex(buildIndex);
    return W().RequestLoad(name, mode, true);
}

// Null means the scene was not loaded, so callers must check the result; a bad index in
// LoadSceneAsync yields an operation instead.
std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(std::string_view name) {
    if (Scene* scene = W().FindScene(name)) return W().RequestUnload(*scene);
    Log::Error("Scene '" + std::string(name) + "' can't be unloaded: it is not loaded");
    return nullptr;
}

Scene* SceneManager::GetActiveScene() { return W().activeScene(); }
bool SceneManager::SetActiveScene(Scene& scene) { return W().SetActiveScene(scene); }
Scene* SceneManager::GetSceneByName(std::string_view name) { return W().FindScene(name); }
Scene* SceneManager::GetSceneByBuildIndex(int buildIndex) { return W().FindSceneByBuildIndex(buildIndex); }
int SceneManager::sceneCount() { return static_cast<int>(W().loadedScenes().size()); }

// `index` counts loaded scenes, not build-list places. The sign is tested before the cast, since
// -1 as size_t would be huge. The World keeps ownership of the scene returned.
Scene* SceneManager::GetSceneAt(int index) {
    const auto& scenes = W().loadedScenes();
    if (index < 0 || index >= static_cast<int>(scenes.size())) return nullptr;
    return scenes[static_cast<size_t>(index)].get();
}

int SceneManager::sceneCountInBuildSettings() { return static_cast<int>(W().buildList().size()); }

} // namespace nh
