#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/Ref.h"
#include "engine/object/Scene.h"
#include "engine/object/UpdateList.h"
#include "engine/time/Clocks.h"
#include "engine/time/RoutineRunner.h"

namespace nh {

// Points in the frame where engine systems (physics, navigation, tweens, animation, rendering) plug in.
// Within a phase, hooks run by ascending order value, then in the order they were added.
enum class FramePhase {
    Input,            // before the fixed steps
    PhysicsSimulate,  // inside each fixed step, after the physics-step callbacks and routines
    PhysicsCallbacks, // inside each fixed step, after the simulation: triggers and contacts
    Navigation,       // after the per-frame callbacks and routines
    Tweens,
    Animation,
    Render, // after the late per-frame callbacks
    Visibility,
};

enum class LoadSceneMode { Single, Additive };

class AsyncOperation;

// An engine system that lives as long as one world (input, physics, navigation, audio, animation,
// tweens, rendering, UI): made on first use with World::Service<T>(), destroyed with the world after its
// objects, newest first. Its frame hooks go with it, so a later world starts afresh. Each system offers
// `X::Of(world)`, the one way to reach it.
class WorldService {
public:
    virtual ~WorldService() = default;
};

// Builds the content of a scene by name (the data layer reads scene files; tests build in code).
// Objects made while building are dormant: no lifecycle runs until the whole scene has been built,
// so a scene that fails to build is discarded without a trace.
class SceneSource {
public:
    virtual ~SceneSource() = default;
    virtual bool Exists(std::string_view name) const = 0;
    // Fills `scene` through World::CreateObject; on failure returns false and sets `error`.
    virtual bool Build(std::string_view name, Scene& scene, std::string& error) = 0;
};

// The running game: objects, scenes, clocks, routines and the frame loop. There is one current world;
// the static facades (Time, SceneManager, GameObject::Find, Scheduler) reach it.
class World {
public:
    struct Options {
        bool realClockFromSystem = false; // the app reads the real clock; tests advance it with each step
    };
    World() : World(Options{}) {}
    explicit World(Options options);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World& Current();
    static World* CurrentOrNull();

    Clocks& clocks() { return clocks_; }
    const Clocks& clocks() const { return clocks_; }
    RoutineRunner& routines() { return routines_; }

    // One frame, given the real time that passed since the last one.
    void Step(float realDeltaSeconds);
    void SetTimeScale(float scale); // a negative value is rejected with an error log

    // Objects --------------------------------------------------------------------------------
    // Creates an object under `parent`, or at the root of `scene` (the active scene when null). While
    // the scene is being built the object is dormant; otherwise it is live at once.
    GameObject& CreateObject(std::string name, Transform* parent = nullptr, Scene* scene = nullptr);
    // Runs creation and enable for a dormant tree (templates are built dormant, then woken).
    void Awaken(GameObject& root);
    // Deferred destroy: at the end of this frame the object (with its children) or component is
    // disabled, destroyed and its Refs read empty; memory is freed at the same time.
    void Destroy(Object& object);
    // Immediate destroy: disabled and destroyed now, Refs empty now, memory freed at the end of frame.
    void DestroyImmediate(Object& object);
    void DontDestroyOnLoad(GameObject& object);
    void SetActive(GameObject& object, bool active);
    void SetComponentEnabled(Component& component, bool enabled);
    void OnComponentAttached(Component& component);
    void SetParent(GameObject& child, GameObject* parent);

    template <class F>
    void ForEachObjectInSceneOrder(bool includeInactive, F&& visit) const;

    // Scenes ---------------------------------------------------------------------------------
    void SetSceneSource(std::shared_ptr<SceneSource> source) { sceneSource_ = std::move(source); }
    SceneSource* sceneSource() const { return sceneSource_.get(); }
    void SetBuildList(std::vector<std::string> sceneNames) { buildList_ = std::move(sceneNames); }
    const std::vector<std::string>& buildList() const { return buildList_; }
    int BuildIndexOf(std::string_view name) const;

    // Loads at once (start-up and tests). Returns false and sets `error` when the scene cannot be
    // built; nothing of it is left behind and the loaded scenes stay as they were.
    bool LoadSceneNow(std::string_view name, LoadSceneMode mode, std::string* error = nullptr);
    // Queues a load for the start of the next frame, as game code expects of a scene change.
    std::shared_ptr<AsyncOperation> RequestLoad(std::string_view name, LoadSceneMode mode, bool async);
    std::shared_ptr<AsyncOperation> RequestUnload(Scene& scene);

    Scene* activeScene() const;
    bool SetActiveScene(Scene& scene);
    const std::vector<std::unique_ptr<Scene>>& loadedScenes() const { return scenes_; }
    Scene* FindScene(std::string_view name) const;
    Scene* FindSceneByBuildIndex(int buildIndex) const;
    Scene* persistentScene();

    using SceneCallback = std::function<void(Scene&, LoadSceneMode)>;
    using SceneEventCallback = std::function<void(Scene&)>;
    int OnSceneLoaded(SceneCallback callback);
    int OnSceneUnloaded(SceneEventCallback callback);
    int OnActiveSceneChanged(std::function<void(Scene*, Scene*)> callback);
    // A requested load that failed (no such scene, or its data could not be built), with the error
    // that names the file. The loaded scenes stay as they were; what that means is the caller's call.
    using SceneLoadFailedCallback = std::function<void(std::string_view name, LoadSceneMode, const std::string& error)>;
    int OnSceneLoadFailed(SceneLoadFailedCallback callback);
    // Authored data that a part of the world could not load after all (its navigation settings, a
    // graph, a text file): reported with the error naming the file and the key, so the program can
    // treat it as it treats a scene that failed to load. Without a listener it is only logged.
    using DataFailedCallback = std::function<void(const std::string& error)>;
    int OnDataFailed(DataFailedCallback callback);
    void ReportDataFailed(const std::string& error);
    void RemoveSceneCallback(int id);

    // The world's instance of an engine system (made here on first use; T takes a World& and
    // befriends World when its constructor is private).
    template <class T>
    T& Service() {
        static_assert(std::is_base_of_v<WorldService, T>);
        if (WorldService* found = FindService(typeid(T))) return static_cast<T&>(*found);
        std::unique_ptr<T> created(new T(*this));
        T& service = *created;
        services_.emplace_back(std::type_index(typeid(T)), std::move(created));
        return service;
    }

    // Frame hooks ----------------------------------------------------------------------------
    int AddHook(FramePhase phase, std::function<void()> hook, int order = 0);
    void RemoveHook(int id);

    // Settings recorded for the window back end.
    int targetFrameRate = -1;
    // Set by the game (a menu's quit button); the app's frame loop ends the run after the frame.
    bool quitRequested = false;
    int vSyncCount = 0;
    int antiAliasing = 0;
    float resolutionScalingFixedDPIFactor = 1;

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;

    struct Hook {
        int id;
        FramePhase phase;
        int order;
        std::function<void()> run;
    };
    struct PendingLoad {
        std::string name;
        LoadSceneMode mode;
        std::shared_ptr<AsyncOperation> operation;
        std::unique_ptr<Scene> staged;
        bool unload = false;
        Ref<Scene> unloadTarget;
    };
    struct SceneCallbackEntry {
        int id;
        SceneCallback loaded;
        SceneEventCallback unloaded;
        std::function<void(Scene*, Scene*)> activeChanged;
        SceneLoadFailedCallback loadFailed;
        DataFailedCallback dataFailed;
    };

    // Transform moves a root object among its scene's roots (SetSiblingIndex).
    std::vector<GameObject*>& RootsOf(Scene& scene) { return scene.roots_; }
    WorldService* FindService(std::type_index type) const;
    void RunHooks(FramePhase phase);
    void FixedStep();
    void FlushStarts();
    void StageHeldLoadsBehindFront();
    void ProcessSceneRequests();
    void FreeDestroyed();
    void EnableComponent(Component& c);
    void DisableComponent(Component& c);
    void ActivateTree(GameObject& go);
    void DeactivateTree(GameObject& go);
    void DestroyObjectNow(GameObject& go);
    void DestroyComponentNow(Component& c);
    void StopComponentRoutines(Component& c);
    std::unique_ptr<Scene> BuildStaged(std::string_view name, std::string& error);
    void ActivateStaged(std::unique_ptr<Scene> scene, LoadSceneMode mode);
    void ReportLoadFailed(std::string_view name, LoadSceneMode mode, const std::string& error);
    void UnloadScene(Scene& scene);
    void DiscardStaged(Scene& scene);
    void DetachFromParentOrScene(GameObject& go);
    void AttachToScene(GameObject& go, Scene& scene, size_t index = SIZE_MAX);
    bool CanDestroyGameObject(GameObject& go) const;

    Options options_;
    Clocks clocks_;
    RoutineRunner routines_;
    double fixedAccumulator_ = 0;
    uint64_t nextSequence_ = 1;

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<std::unique_ptr<GameObject>> deadObjects_;
    std::vector<std::unique_ptr<Component>> deadComponents_;
    std::vector<Ref<Object>> destroyQueue_;
    std::vector<Ref<Component>> pendingStarts_;

    UpdateList updateList_{Component::UpdateBit, 0};
    UpdateList fixedUpdateList_{Component::FixedUpdateBit, 1};
    UpdateList lateUpdateList_{Component::LateUpdateBit, 2};
    std::vector<Scene*> scenesWithDeadRoots_;

    std::vector<std::unique_ptr<Scene>> scenes_;
    std::vector<std::unique_ptr<Scene>> deadScenes_;
    std::unique_ptr<Scene> persistentScene_;
    Scene* buildingScene_ = nullptr;
    Ref<Scene> activeScene_;
    std::shared_ptr<SceneSource> sceneSource_;
    std::vector<std::string> buildList_;
    std::vector<PendingLoad> pendingLoads_;
    std::vector<SceneCallbackEntry> sceneCallbacks_;
    int nextCallbackId_ = 1;

    std::vector<Hook> hooks_;
    int nextHookId_ = 1;
    std::vector<std::pair<std::type_index, std::unique_ptr<WorldService>>> services_;
    bool tearingDown_ = false;
};

// Progress of a queued scene load: 0.9 once the scene is built and held, 1 once it is active.
class AsyncOperation {
public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool failed() const { return failed_; }
    const std::string& error() const { return error_; }
    // While false, a built scene waits (at progress 0.9) before it is activated.
    bool allowSceneActivation = true;
    std::function<void(AsyncOperation&)> completed;

private:
    friend class World;
    float progress_ = 0;
    bool done_ = false;
    bool failed_ = false;
    std::string error_;
};

// Components of type T in stable scene order; components on inactive objects or disabled ones only
// when includeInactive.
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> found;
    World::Current().ForEachObjectInSceneOrder(includeInactive, [&](const GameObject& go) {
        for (const auto& c : go.components())
            if (auto* typed = ComponentAs<T>(c.get()); typed && c->alive() && (includeInactive || c->enabled()))
                found.push_back(typed);
        return true;
    });
    return found;
}

template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    T* found = nullptr;
    World::Current().ForEachObjectInSceneOrder(includeInactive, [&](const GameObject& go) {
        for (const auto& c : go.components())
            if (auto* typed = ComponentAs<T>(c.get()); typed && c->alive() && (includeInactive || c->enabled())) {
                found = typed;
                return false;
            }
        return true;
    });
    return found;
}

template <class F>
void World::ForEachObjectInSceneOrder(bool includeInactive, F&& visit) const {
    auto visitScene = [&](const Scene& scene) {
        for (GameObject* root : scene.roots())
            if (!root->VisitHierarchy(includeInactive, visit)) return false;
        return true;
    };
    for (const auto& scene : scenes_)
        if (!visitScene(*scene)) return;
    if (persistentScene_) visitScene(*persistentScene_);
}

} // namespace nh
