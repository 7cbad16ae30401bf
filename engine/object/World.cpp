/*
 * Owns the game objects and scenes, advances the clocks and drives each frame through a fixed
 * order of phases. Step serves scene requests, starts new components, runs the fixed steps, then
 * the per-frame lists, routines and hooks, and frees the dead last. A component goes through
 * Awake, OnEnable and Start before it joins the update lists. Destruction has two stages: objects
 * are marked dead and moved to dead lists, so pointers held further up the call stack stay valid
 * until FreeDestroyed releases the memory.
 */
#include "engine/object/World.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Clock.h"
#include "engine/base/Format.h"
#include "engine/base/Log.h"
#include "engine/object/ExecutionOrder.h"

namespace nh {

namespace {
World* currentWorld = nullptr;

// Depth first, each parent ahead of its children: A with children B and C, where B has child D,
// gives A, B, D, C. DestroyObjectNow relies on this to call OnDestroy on parents first.
void CollectSubtree(GameObject& go, std::vector<GameObject*>& out) {
    out.push_back(&go);
    for (size_t i = 0; i < go.ChildCount(); ++i) CollectSubtree(go.ChildAt(i), out);
}
} // namespace

World::World(Options options) : options_(options), routines_(clocks_) {
    if (currentWorld) Log::Warning("A second world was created; it replaces the first as the current one");
    currentWorld = this;
    if (options_.realClockFromSystem) clocks_.realtime = RealClock::Seconds();
    // There is always a scene to put objects in, as in any editor's empty start.
    auto untitled = std::make_unique<Scene>("Untitled", -1);
    // This scene doesn't pass through ActivateStaged, so the flag is set by hand; without it
    // SetActiveScene would refuse the scene later.
    untitled->loaded_ = true;
    activeScene_ = untitled.get();
    scenes_.push_back(std::move(untitled));
}

World::~World() {
    // Keeps UnloadScene from choosing a new active scene or calling the unload callbacks while the
    // world goes away.
    tearingDown_ = true;
    // Quitting: routines end first (nothing may resume into objects being torn down), then every
    // scene is disabled and destroyed as on an unload.
    routines_.KillAllSchedulerRoutines();
    // Walks a copy of the pointers because UnloadScene erases from scenes_.
    for (auto& scene : std::vector<Scene*>([&] {
             std::vector<Scene*> all;
             for (auto& s : scenes_) all.push_back(s.get());
             return all;
         }()))
        UnloadScene(*scene);
    if (persistentScene_) UnloadScene(*persistentScene_);
    FreeDestroyed();
    objects_.clear();
    deadObjects_.clear();
    // Systems go last, newest first: the teardown above still reached them through the objects.
    hooks_.clear();
    while (!services_.empty()) services_.pop_back();
    // A newer world may have become the current one; its pointer must then stay.
    if (currentWorld == this) currentWorld = nullptr;
}

WorldService* World::FindService(std::type_index type) const {
    for (const auto& [key, service] : services_)
        if (key == type) return service.get();
    return nullptr;
}

World& World::Current() {
    if (!currentWorld) {
        Log::Error("No world exists: the engine was used before it was started");
        std::abort();
    }
    return *currentWorld;
}

World* World::CurrentOrNull() { return currentWorld; }

void World::SetTimeScale(float scale) {
    // The negated comparison also refuses NaN, which a plain scale < 0 would let through.
    if (!(scale >= 0)) {
        Log::Error("Time scale must not be negative; keeping " + Str(clocks_.timeScale));
        return;
    }
    clocks_.timeScale = scale;
}

// Frame ---------------------------------------------------------------------------------------

void World::Step(float realDeltaSeconds) {
    // Negative and NaN deltas become 0, so they can't turn the clocks back or spoil their sums for
    // good.
    if (!(realDeltaSeconds >= 0)) realDeltaSeconds = 0;
    Clocks& c = clocks_;
    ++c.frameCount;
    c.unscaledDeltaTime = realDeltaSeconds;
    // The cap comes before the scale and touches game time only. With a maximum of 0.1 and a scale
    // of 0.5, a hitch of 2 seconds adds 0.05 to time but the full 2 to unscaledTime.
    c.deltaTime = std::min(realDeltaSeconds, c.maximumDeltaTime) * c.timeScale;
    c.time += c.deltaTime;
    c.unscaledTime += realDeltaSeconds;
    c.realtime = options_.realClockFromSystem ? RealClock::Seconds() : c.realtime + realDeltaSeconds;

    // Scenes come first, so the components of a scene activated here get their Start and first
    // Update in this same frame.
    ProcessSceneRequests();
    RunHooks(FramePhase::Input);
    FlushStarts();

    // Game time is spent in whole fixed steps: with a step of 0.02, a frame of 0.05 runs two steps
    // and carries 0.01 over to the next frame.
    fixedAccumulator_ += c.deltaTime;
    // The small tolerance keeps a frame of exactly one fixed step from losing it to rounding.
    while (c.fixedDeltaTime > 0 && fixedAccumulator_ + 1e-7 >= c.fixedDeltaTime) {
        fixedAccumulator_ -= c.fixedDeltaTime;
        FixedStep();
    }
    // The tolerance can leave a tiny debt: 0.01999995 passes for a step of 0.02 and ends at
    // -0.00000005. It is dropped here rather than carried on.
    if (fixedAccumulator_ < 0) fixedAccumulator_ = 0;

    // The fixed steps may have enabled more components, and those must get Start before the update
    // walk.
    FlushStarts();
    updateList_.ForEach([](Component* component) { component->Update(); });
    routines_.RunFramePass();
    RunHooks(FramePhase::Navigation);
    RunHooks(FramePhase::Tweens);
    RunHooks(FramePhase::Animation);
    lateUpdateList_.ForEach([](Component* component) { component->LateUpdate(); });
    RunHooks(FramePhase::Render);
    RunHooks(FramePhase::Visibility);
    routines_.RunEndOfFramePass();
    // Objects queued by Destroy during the frame are torn down only now, after rendering and the
    // end-of-frame routines.
    FreeDestroyed();
}

// FixedUpdate and the fixed-step routines run before the simulation, so what they change counts in
// the same step; the physics callbacks then report on its result. inFixedTimeStep stays true for
// all four.
void World::FixedStep() {
    Clocks& c = clocks_;
    ++c.fixedStepCount;
    c.fixedTime += c.fixedDeltaTime;
    c.inFixedTimeStep = true;
    fixedUpdateList_.ForEach([](Component* component) { component->FixedUpdate(); });
    routines_.RunFixedStepPass();
    RunHooks(FramePhase::PhysicsSimulate);
    RunHooks(FramePhase::PhysicsCallbacks);
    c.inFixedTimeStep = false;
}

int World::AddHook(FramePhase phase, std::function<void()> hook, int order) {
    const int id = nextHookId_++;
    Hook entry{id, phase, order, std::move(hook)};
    // The list is sorted by phase, then order. upper_bound places a new hook behind its equals, so
    // hooks with the same phase and order run in the order they were added.
    auto at = std::upper_bound(hooks_.begin(), hooks_.end(), entry, [](const Hook& a, const Hook& b) {
        if (a.phase != b.phase) return a.phase < b.phase;
        return a.order < b.order;
    });
    hooks_.insert(at, std::move(entry));
    return id;
}

void World::RemoveHook(int id) {
    for (Hook& hook : hooks_)
        if (hook.id == id) hook.id = 0; // run loop skips and drops it; safe while hooks run
}

void World::RunHooks(FramePhase phase) {
    bool anyRemoved = false;
    for (size_t i = 0; i < hooks_.size(); ++i) {
        if (hooks_[i].phase != phase) continue;
        if (hooks_[i].id == 0) {
            anyRemoved = true;
            continue;
        }
        // Copy the target: the hook may add hooks and reallocate the list.
        auto run = hooks_[i].run;
        run();
    }
    // Erasing waits until the loop is over because it would shift the indices. A hook that removes
    // itself has already been passed, so its entry is skipped and dropped on a later run.
    if (anyRemoved) std::erase_if(hooks_, [](const Hook& h) { return h.id == 0; });
}

// Lifecycle -----------------------------------------------------------------------------------

GameObject& World::CreateObject(std::string name, Transform* parent, Scene* scene) {
    auto object = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
    GameObject& go = *object;
    go.world_ = this;
    go.sequence_ = nextSequence_++;
    auto transform = std::make_unique<Transform>();
    transform->gameObject_ = &go;
    transform->sequence_ = nextSequence_++;
    // Marked as awoken from the start, so ActivateTree doesn't call Awake on the transform.
    // EnableComponent turns it away as well, which keeps it out of the update lists.
    transform->awoken_ = true;
    transform->classId_ = detail::ComponentClassId(typeid(Transform));
    go.transform_ = transform.get();
    go.components_.push_back(std::move(transform));
    // Remembers the slot in objects_, so that destruction can remove the object without a search.
    // Whoever moves an entry must update this index.
    go.worldIndex_ = objects_.size();
    objects_.push_back(std::move(object));

    if (parent) {
        go.transform_->parent_ = parent;
        parent->children_.push_back(go.transform_);
        // live_ decides whether lifecycle callbacks may run. A child takes it from its parent, so
        // objects built under a staged parent stay silent too.
        go.live_ = parent->gameObject().live_;
    } else {
        // The order of choice is the given scene, the scene being built, the active one, then the
        // first loaded one; the persistent scene serves only when there is no other.
        Scene* target = scene ? scene : (buildingScene_ ? buildingScene_ : activeScene());
        if (!target) target = scenes_.empty() ? persistentScene() : scenes_.front().get();
        AttachToScene(go, *target);
        // Roots of the scene being built wait for ActivateStaged; a root put into another scene is
        // live at once, even during a build.
        go.live_ = target != buildingScene_;
    }
    return go;
}

void World::OnComponentAttached(Component& c) {
    c.sequence_ = nextSequence_++;
    c.executionOrder_ = ExecutionOrderOf(typeid(c));
    GameObject& go = c.gameObject();
    // Here awoken_ stays false, and ActivateTree calls Awake once the object is live and active.
    if (!go.live_ || !go.activeInHierarchy()) return;
    c.awoken_ = true;
    c.Awake();
    // Awake may have destroyed or disabled the component or deactivated its object, so all three
    // are read again.
    if (c.alive() && c.enabled_ && go.activeInHierarchy()) EnableComponent(c);
}

void World::Awaken(GameObject& root) {
    std::vector<GameObject*> tree;
    CollectSubtree(root, tree);
    // The whole tree becomes live before the first Awake, so an Awake that activates a descendant
    // gets the full effect and not just a stored flag.
    for (GameObject* go : tree) go->live_ = true;
    ActivateTree(root);
}

void World::EnableComponent(Component& c) {
    // Several paths can reach the same component, for example an Awake that enables it and then
    // ActivateTree; this check keeps OnEnable from running twice.
    if (c.isEnabledNow_ || &c == c.gameObject_->transform_) return;
    c.isEnabledNow_ = true;
    c.OnEnable();
    // OnEnable may have disabled or destroyed the component; queueing it now would undo that.
    if (!c.isEnabledNow_ || !c.alive()) return;
    if (!c.started_) {
        // Before its first Start a component only waits here; FlushStarts adds it to the update
        // lists. The flag stops one that is switched off and on before the flush from being queued
        // twice.
        if (!c.startQueued_) {
            c.startQueued_ = true;
            pendingStarts_.emplace_back(&c);
        }
    } else {
        updateList_.Add(&c);
        fixedUpdateList_.Add(&c);
        lateUpdateList_.Add(&c);
    }
}

void World::DisableComponent(Component& c) {
    if (!c.isEnabledNow_) return;
    // Cleared before OnDisable runs, so a nested call returns at once and the handler finds the
    // component already out of the lists.
    c.isEnabledNow_ = false;
    updateList_.Remove(&c);
    fixedUpdateList_.Remove(&c);
    lateUpdateList_.Remove(&c);
    c.OnDisable();
}

void World::FlushStarts() {
    // A Start may enable further components; they form the next batch of the same flush, so the
    // loop ends only when no Start is pending.
    while (!pendingStarts_.empty()) {
        std::vector<Ref<Component>> batch;
        batch.swap(pendingStarts_);
        // Plain pointers hold for the batch: a component destroyed by a Start moves to a dead list
        // and keeps its memory, so alive() can still be asked below.
        std::vector<Component*> ready;
        ready.reserve(batch.size());
        for (const Ref<Component>& ref : batch)
            if (Component* c = ref.Get()) ready.push_back(c);
        // Uses the same order as UpdateList::Before: a component with execution order -10 starts
        // before one with 0, even if it was created later.
        std::stable_sort(ready.begin(), ready.end(), [](const Component* a, const Component* b) {
            if (a->executionOrder_ != b->executionOrder_) return a->executionOrder_ < b->executionOrder_;
            return a->sequence_ < b->sequence_;
        });
        for (Component* c : ready) {
            if (!c->alive()) continue; // destroyed by an earlier Start in this batch
            c->startQueued_ = false;
            if (!c->isEnabledNow_ || c->started_) continue; // queued again on its next enable
            c->started_ = true;
            c->Start();
            if (c->alive() && c->isEnabledNow_) {
                updateList_.Add(c);
                fixedUpdateList_.Add(c);
                lateUpdateList_.Add(c);
            }
        }
    }
}

void World::ActivateTree(GameObject& go) {
    if (!go.alive() || !go.live_ || !go.activeInHierarchy()) return;
    // Creation of every component of the object, then enabling, before moving on to its children.
    for (size_t i = 0; i < go.components_.size(); ++i) {
        Component* c = go.components_[i].get();
        // A component added by another's Awake was already awoken in OnComponentAttached. The loop
        // still meets it, as the size is read anew, and this flag skips it; the same flag limits
        // Awake to one call when an object is activated again.
        if (!c->alive() || c->awoken_) continue;
        c->awoken_ = true;
        c->Awake();
        // Awake may have switched the object off or destroyed it. What is left undone waits for
        // the next activation, where awoken_ shows which components still need Awake.
        if (!go.alive() || !go.activeInHierarchy()) return;
    }
    for (size_t i = 0; i < go.components_.size(); ++i) {
        Component* c = go.components_[i].get();
        if (c->alive() && c->enabled_ && c->awoken_) EnableComponent(*c);
        if (!go.alive() || !go.activeInHierarchy()) return;
    }
    // Callbacks may re-parent children, so the walk uses a copy and skips those that have since
    // moved elsewhere.
    const std::vector<Transform*> children = go.transform_->children_;
    for (Transform* child : children)
        if (child->parent_ == go.transform_) ActivateTree(child->gameObject());
}

void World::DeactivateTree(GameObject& go) {
    for (size_t i = 0; i < go.components_.size(); ++i) {
        Component* c = go.components_[i].get();
        DisableComponent(*c);
        // Runs for disabled components too: SetComponentEnabled leaves routines going, so a
        // disabled component may still own some, and they end when its object becomes inactive.
        StopComponentRoutines(*c);
    }
    const std::vector<Transform*> children = go.transform_->children_;
    for (Transform* child : children)
        if (child->parent_ == go.transform_ && child->gameObject().activeSelf_) DeactivateTree(child->gameObject());
}

void World::StopComponentRoutines(Component& c) {
    // The count lets a component without routines skip the call to the scheduler.
    if (c.routineCount_ == 0) return;
    c.routineCount_ = 0;
    routines_.KillOwnedBy(c.handle());
}

void World::SetActive(GameObject& go, bool active) {
    if (!go.alive() || go.activeSelf_ == active) return;
    const bool wasActive = go.activeInHierarchy();
    go.SetActiveSelfFlag(active);
    if (!go.live_) return;
    // Callbacks follow the state in the hierarchy, not the flag. Switching on a child under an
    // inactive parent gives false before and after, so nothing runs until ActivateTree comes down
    // from the parent.
    const bool nowActive = go.activeInHierarchy();
    if (wasActive && !nowActive) {
        // Deactivate with the flag still reading as it was for the subtree walk, then settle it.
        go.SetActiveSelfFlag(true);
        DeactivateTree(go);
        go.SetActiveSelfFlag(false);
    } else if (!wasActive && nowActive) {
        ActivateTree(go);
    }
}

void World::SetComponentEnabled(Component& c, bool enabled) {
    if (!c.alive() || c.enabled_ == enabled) return;
    c.enabled_ = enabled;
    GameObject& go = c.gameObject();
    // Otherwise only the flag is stored, and ActivateTree reads it when the object becomes active.
    if (!go.live_ || !go.activeInHierarchy() || !c.awoken_) return;
    if (enabled)
        EnableComponent(c);
    else
        DisableComponent(c);
}

bool World::CanDestroyGameObject(GameObject& go) const { return go.alive(); }

void World::Destroy(Object& object) {
    if (!object.alive()) return;
    if (auto* go = dynamic_cast<GameObject*>(&object)) {
        if (go->destroyQueued_) return;
        // The object stays alive and keeps running until FreeDestroyed; the mark stops a second
        // call from queueing it again.
        go->destroyQueued_ = true;
    } else if (auto* c = dynamic_cast<Component*>(&object)) {
        if (dynamic_cast<Transform*>(c)) {
            Log::Error("Destroying the transform of '" + c->name() + "' is not allowed; destroy its game object");
            return;
        }
        if (c->destroyQueued_) return;
        c->destroyQueued_ = true;
    } else {
        return;
    }
    // Queued as a Ref, so an object that DestroyImmediate takes first reads empty when the queue
    // is served.
    destroyQueue_.emplace_back(&object);
}

void World::DestroyImmediate(Object& object) {
    if (!object.alive()) return;
    if (auto* go = dynamic_cast<GameObject*>(&object))
        DestroyObjectNow(*go);
    else if (auto* c = dynamic_cast<Component*>(&object))
        DestroyComponentNow(*c);
}

void World::DestroyObjectNow(GameObject& go) {
    if (!go.alive()) return;
    if (go.live_ && go.activeInHierarchy()) {
        DeactivateTree(go);
    }
    // Collected after the OnDisable handlers have run, so children they moved in or out are
    // counted correctly.
    std::vector<GameObject*> tree;
    CollectSubtree(go, tree);
    // OnDestroy for every awoken component, parents first; then every Ref reads empty.
    for (GameObject* member : tree) {
        for (size_t i = 0; i < member->components_.size(); ++i) {
            Component* c = member->components_[i].get();
            StopComponentRoutines(*c);
            if (c->awoken_ && c->alive() && c != member->transform_) c->OnDestroy();
        }
    }
    for (GameObject* member : tree) {
        for (auto& c : member->components_) {
            DisableComponent(*c); // a component enabled during OnDestroy must not stay in a list
            c->MarkDestroyed();
        }
        member->MarkDestroyed();
    }
    GameObject::NoteHierarchyChange();
    // Only the top object is unlinked, since the rest of the tree goes with it. It is already
    // marked dead, so a root stays in its scene's list until FreeDestroyed sweeps it out.
    DetachFromParentOrScene(go);
    for (GameObject* member : tree) {
        const size_t index = member->worldIndex_;
        // An OnDestroy handler may have destroyed a member already; its old slot then holds
        // another object or lies past the end.
        if (index >= objects_.size() || objects_[index].get() != member) continue;
        deadObjects_.push_back(std::move(objects_[index]));
        if (index + 1 != objects_.size()) {
            // The last entry fills the gap, so nothing else shifts: with 5 objects and index 1,
            // the one in slot 4 moves to slot 1 and its worldIndex_ becomes 1.
            objects_[index] = std::move(objects_.back());
            objects_[index]->worldIndex_ = index;
        }
        objects_.pop_back();
    }
}

void World::DestroyComponentNow(Component& c) {
    if (!c.alive()) return;
    if (dynamic_cast<Transform*>(&c)) {
        Log::Error("Destroying the transform of '" + c.name() + "' is not allowed; destroy its game object");
        return;
    }
    DisableComponent(c);
    StopComponentRoutines(c);
    if (c.awoken_) c.OnDestroy();
    // OnDestroy may have enabled the component again; the first call above is there so that
    // OnDisable comes before OnDestroy.
    DisableComponent(c);
    c.MarkDestroyed();
    GameObject::NoteHierarchyChange();
    auto& list = c.gameObject().components_;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == &c) {
            // Ownership moves to the dead list because the update lists, and perhaps a caller up
            // the stack, still point at the component.
            deadComponents_.push_back(std::move(list[i]));
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            ++c.gameObject().componentsVersion_;
            break;
        }
}

void World::FreeDestroyed() {
    // OnDestroy handlers may queue more objects, so this repeats until the queue stays empty.
    while (!destroyQueue_.empty()) {
        std::vector<Ref<Object>> queue;
        queue.swap(destroyQueue_);
        for (const Ref<Object>& ref : queue)
            if (Object* object = ref.Get()) DestroyImmediate(*object);
    }
    // Lists and root lists still hold entries of the dead; drop them before the memory goes.
    updateList_.Compact();
    fixedUpdateList_.Compact();
    lateUpdateList_.Compact();
    // These plain pointers may name scenes that were unloaded this frame, so the sweep has to come
    // before deadScenes_ is cleared.
    for (Scene* scene : scenesWithDeadRoots_)
        std::erase_if(scene->roots_, [](const GameObject* root) { return !root->alive(); });
    scenesWithDeadRoots_.clear();
    deadComponents_.clear();
    deadObjects_.clear();
    deadScenes_.clear();
}

// Hierarchy and scenes ------------------------------------------------------------------------

void World::AttachToScene(GameObject& go, Scene& scene, size_t index) {
    go.scene_ = &scene;
    auto& roots = scene.roots_;
    // An index at or past the end appends, so callers needn't know how many roots there are.
    if (index >= roots.size())
        roots.push_back(&go);
    else
        roots.insert(roots.begin() + static_cast<std::ptrdiff_t>(index), &go);
}

void World::DetachFromParentOrScene(GameObject& go) {
    Transform& t = *go.transform_;
    if (t.parent_) {
        GameObject::NoteHierarchyChange();
        t.parent_->RemoveChild(&t);
        t.parent_ = nullptr;
    } else if (go.scene_) {
        // A living root leaves at once, as it may be attached elsewhere right away and must not
        // stand in two lists.
        if (go.alive()) {
            std::erase(go.scene_->roots_, &go);
        } else if (std::find(scenesWithDeadRoots_.begin(), scenesWithDeadRoots_.end(), go.scene_) ==
                   scenesWithDeadRoots_.end()) {
            // Destroyed roots leave in one sweep at the end of the frame; searches skip them meanwhile.
            scenesWithDeadRoots_.push_back(go.scene_);
        }
    }
    go.scene_ = nullptr;
}

void World::SetParent(GameObject& child, GameObject* parent) {
    const bool wasActive = child.live_ && child.activeInHierarchy();
    // Read before the detach, which clears scene_; an object moved to the root level thus stays in
    // the scene it was in.
    Scene* scene = child.scene();
    Transform::NoteParentChange();
    GameObject::NoteHierarchyChange();
    DetachFromParentOrScene(child);
    if (parent) {
        child.transform_->parent_ = parent->transform_;
        parent->transform_->children_.push_back(child.transform_);
    } else {
        Scene* target = scene ? scene : activeScene();
        if (target) AttachToScene(child, *target);
    }
    const bool nowActive = child.live_ && child.activeInHierarchy();
    // Callbacks run only when the state in the hierarchy changes: moving under an inactive parent
    // disables the subtree, moving out from one enables it, and a move between two active parents
    // runs none.
    if (wasActive && !nowActive) {
        const bool self = child.activeSelf_;
        child.SetActiveSelfFlag(true);
        DeactivateTree(child);
        child.SetActiveSelfFlag(self);
    } else if (!wasActive && nowActive) {
        ActivateTree(child);
    }
}

void World::DontDestroyOnLoad(GameObject& object) {
    GameObject* root = &object;
    while (GameObject* parent = root->Parent()) root = parent;
    if (root != &object)
        Log::Warning("DontDestroyOnLoad only works for root objects; keeping the root of '" + object.name() + "'");
    // A repeated call must not detach the root and move it to the end of the list.
    if (root->persistent_) return;
    root->persistent_ = true;
    DetachFromParentOrScene(*root);
    AttachToScene(*root, *persistentScene());
}

Scene* World::persistentScene() {
    // Created on first use and kept outside scenes_, so a Single load, which unloads what scenes_
    // holds, leaves its objects alone.
    if (!persistentScene_) {
        persistentScene_ = std::make_unique<Scene>("DontDestroyOnLoad", -1);
        persistentScene_->loaded_ = true;
        persistentScene_->persistentScene_ = true;
    }
    return persistentScene_.get();
}

int World::BuildIndexOf(std::string_view name) const {
    for (size_t i = 0; i < buildList_.size(); ++i)
        if (buildList_[i] == name) return static_cast<int>(i);
    return -1;
}

Scene* World::activeScene() const { return activeScene_.Get(); }

bool World::SetActiveScene(Scene& scene) {
    if (!scene.alive() || !scene.loaded_ || scene.persistentScene_) {
        Log::Error("SetActiveScene: '" + scene.name() + "' is not a loaded scene");
        return false;
    }
    Scene* previous = activeScene_.Get();
    // Choosing the scene that is already active counts as success but doesn't call the callbacks.
    if (previous == &scene) return true;
    activeScene_ = &scene;
    // Works on a copy because a handler may add or remove callbacks. One removed during this round
    // is still called; one added waits for the next event.
    const auto callbacks = sceneCallbacks_;
    for (const auto& entry : callbacks)
        if (entry.activeChanged) entry.activeChanged(previous, &scene);
    return true;
}

Scene* World::FindScene(std::string_view name) const {
    for (const auto& scene : scenes_)
        if (scene->name() == name) return scene.get();
    return nullptr;
}

// Scenes outside the build list share the index -1, so asking for -1 gives the first of them.
Scene* World::FindSceneByBuildIndex(int buildIndex) const {
    for (const auto& scene : scenes_)
        if (scene->buildIndex() == buildIndex) return scene.get();
    return nullptr;
}

// The different kinds of callback share one list and one id counter, so RemoveSceneCallback needs
// nothing but the id.
int World::OnSceneLoaded(SceneCallback callback) {
    sceneCallbacks_.push_back({nextCallbackId_, std::move(callback), nullptr, nullptr});
    return nextCallbackId_++;
}

int World::OnSceneUnloaded(SceneEventCallback callback) {
    sceneCallbacks_.push_back({nextCallbackId_, nullptr, std::move(callback), nullptr});
    return nextCallbackId_++;
}

int World::OnActiveSceneChanged(std::function<void(Scene*, Scene*)> callback) {
    sceneCallbacks_.push_back({nextCallbackId_, nullptr, nullptr, std::move(callback)});
    return nextCallbackId_++;
}

int World::OnSceneLoadFailed(SceneLoadFailedCallback callback) {
    sceneCallbacks_.push_back({nextCallbackId_, nullptr, nullptr, nullptr, std::move(callback)});
    return nextCallbackId_++;
}

void World::ReportLoadFailed(std::string_view name, LoadSceneMode mode, const std::string& error) {
    const auto callbacks = sceneCallbacks_;
    for (const auto& entry : callbacks)
        if (entry.loadFailed) entry.loadFailed(name, mode, error);
}

int World::OnDataFailed(DataFailedCallback callback) {
    sceneCallbacks_.push_back({nextCallbackId_, nullptr, nullptr, nullptr, nullptr, std::move(callback)});
    return nextCallbackId_++;
}

void World::ReportDataFailed(const std::string& error) {
    const auto callbacks = sceneCallbacks_;
    for (const auto& entry : callbacks)
        if (entry.dataFailed) entry.dataFailed(error);
}

void World::RemoveSceneCallback(int id) {
    std::erase_if(sceneCallbacks_, [id](const SceneCallbackEntry& e) { return e.id == id; });
}

std::unique_ptr<Scene> World::BuildStaged(std::string_view name, std::string& error) {
    if (!sceneSource_) {
        error = "Scene '" + std::string(name) + "' couldn't be loaded: no scene source is set";
        return nullptr;
    }
    if (!sceneSource_->Exists(name)) {
        error = "Scene '" + std::string(name) + "' couldn't be loaded: there is no such scene";
        return nullptr;
    }
    auto scene = std::make_unique<Scene>(std::string(name), BuildIndexOf(name));
    // The outer scene is restored afterwards, so a build started from within another one doesn't
    // send the rest of the outer objects to the wrong scene.
    Scene* outer = buildingScene_;
    // While this is set, CreateObject puts parentless objects into the staged scene and keeps them
    // from going live.
    buildingScene_ = scene.get();
    const bool built = sceneSource_->Build(name, *scene, error);
    buildingScene_ = outer;
    if (!built) {
        DiscardStaged(*scene);
        return nullptr;
    }
    return scene;
}

void World::DiscardStaged(Scene& scene) {
    // Nothing of a failed build ever ran: drop its objects without any callback.
    const std::vector<GameObject*> roots = scene.roots_;
    for (GameObject* root : roots) {
        std::vector<GameObject*> tree;
        CollectSubtree(*root, tree);
        DetachFromParentOrScene(*root); // while alive: the staged scene is about to be dropped
        for (GameObject* member : tree) {
            for (auto& c : member->components_) c->MarkDestroyed();
            member->MarkDestroyed();
        }
        GameObject::NoteHierarchyChange();
        for (GameObject* member : tree) {
            const size_t index = member->worldIndex_;
            if (index >= objects_.size() || objects_[index].get() != member) continue;
            // The same removal by swapping as in DestroyObjectNow; the memory stays until
            // FreeDestroyed.
            deadObjects_.push_back(std::move(objects_[index]));
            if (index + 1 != objects_.size()) {
                objects_[index] = std::move(objects_.back());
                objects_[index]->worldIndex_ = index;
            }
            objects_.pop_back();
        }
    }
}

void World::ActivateStaged(std::unique_ptr<Scene> staged, LoadSceneMode mode) {
    // The new scene is fully built by now, so a failed build never costs the old scenes.
    if (mode == LoadSceneMode::Single) {
        std::vector<Scene*> old;
        for (auto& scene : scenes_) old.push_back(scene.get());
        for (Scene* scene : old) UnloadScene(*scene);
    }
    Scene& scene = *staged;
    // Must be set before SetActiveScene, which refuses a scene that isn't loaded.
    scene.loaded_ = true;
    scenes_.push_back(std::move(staged));
    if (mode == LoadSceneMode::Single || !activeScene()) SetActiveScene(scene);
    const std::vector<GameObject*> roots = scene.roots_;
    // Every root's tree goes live before the first Awake, so an Awake in one root can activate
    // objects under another.
    for (GameObject* root : roots) {
        std::vector<GameObject*> tree;
        CollectSubtree(*root, tree);
        for (GameObject* go : tree) go->live_ = true;
    }
    for (GameObject* root : roots)
        if (root->alive()) ActivateTree(*root);
    const auto callbacks = sceneCallbacks_;
    // A handler may unload the scene again; the remaining ones are then not told of it.
    for (const auto& entry : callbacks)
        if (entry.loaded && scene.alive()) entry.loaded(scene, mode);
}

void World::UnloadScene(Scene& scene) {
    if (!scene.alive()) return;
    // Disable everything first, then destroy: OnDestroy handlers may still look at siblings that
    // are disabled but not yet gone.
    const std::vector<GameObject*> roots = scene.roots_;
    for (GameObject* root : roots)
        if (root->alive() && root->live_ && root->activeInHierarchy()) DeactivateTree(*root);
    // Roots that a handler has already destroyed are in the copy too; DestroyObjectNow returns at
    // once for them.
    for (GameObject* root : roots) DestroyObjectNow(*root);
    // Objects created during the teardown land in the next active scene, not in this one.
    scene.loaded_ = false;
    scene.MarkDestroyed();
    if (persistentScene_.get() == &scene) {
        // Moved to a dead list rather than freed, because the unload callbacks below still receive
        // this scene.
        deadScenes_.push_back(std::move(persistentScene_));
    } else {
        for (size_t i = 0; i < scenes_.size(); ++i)
            if (scenes_[i].get() == &scene) {
                deadScenes_.push_back(std::move(scenes_[i]));
                scenes_.erase(scenes_.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
    }
    // With A active and B also loaded, unloading A makes B active. A is already marked destroyed,
    // so the handlers get null as the previous scene.
    if (!activeScene_.Get() && !scenes_.empty() && !tearingDown_) SetActiveScene(*scenes_.front());
    if (tearingDown_) return;
    const auto callbacks = sceneCallbacks_;
    for (const auto& entry : callbacks)
        if (entry.unloaded) entry.unloaded(scene);
}

// Builds and activates at once, without waiting for queued requests. A failure goes to the log and
// to the caller, but the load-failed callbacks aren't called here.
bool World::LoadSceneNow(std::string_view name, LoadSceneMode mode, std::string* error) {
    std::string message;
    auto staged = BuildStaged(name, message);
    if (!staged) {
        Log::Error(message);
        if (error) *error = message;
        return false;
    }
    ActivateStaged(std::move(staged), mode);
    return true;
}

std::shared_ptr<AsyncOperation> World::RequestLoad(std::string_view name, LoadSceneMode mode, bool async) {
    auto operation = std::make_shared<AsyncOperation>();
    // An unknown name fails right here: the caller gets an operation that is already done and must
    // check it, since completed isn't called on this path.
    if (!sceneSource_ || !sceneSource_->Exists(name)) {
        operation->failed_ = true;
        operation->done_ = true;
        operation->error_ = "Scene '" + std::string(name) + "' couldn't be loaded: there is no such scene";
        Log::Error(operation->error_);
        ReportLoadFailed(name, mode, operation->error_);
        return operation;
    }
    if (!async) operation->allowSceneActivation = true;
    pendingLoads_.push_back({std::string(name), mode, operation, nullptr, false, {}});
    return operation;
}

std::shared_ptr<AsyncOperation> World::RequestUnload(Scene& scene) {
    auto operation = std::make_shared<AsyncOperation>();
    PendingLoad request;
    request.name = scene.name();
    request.operation = operation;
    request.unload = true;
    // Held as a Ref: if the scene is gone when the request is served, nothing is unloaded and the
    // operation still ends as done.
    request.unloadTarget = &scene;
    pendingLoads_.push_back(std::move(request));
    return operation;
}

// Background loads queued behind a held one build too, so that several held loads can all reach 0.9
// and be activated together; activation itself stays in request order. An unload stops the staging:
// what it removes may change what the loads behind it find.
void World::StageHeldLoadsBehindFront() {
    // Starts at 1 because ProcessSceneRequests has already staged the front request.
    for (size_t i = 1; i < pendingLoads_.size(); ++i) {
        PendingLoad& request = pendingLoads_[i];
        if (request.unload) return;
        // A load that is free to activate isn't built ahead; that happens when it reaches the
        // front.
        if (request.staged || request.operation->allowSceneActivation) continue;
        std::string error;
        request.staged = BuildStaged(request.name, error);
        if (!request.staged) {
            PendingLoad failed = std::move(request);
            pendingLoads_.erase(pendingLoads_.begin() + std::ptrdiff_t(i));
            // The erase moved the next request into slot i; stepping back makes the loop visit it
            // instead of passing over it.
            --i;
            Log::Error(error);
            failed.operation->failed_ = true;
            failed.operation->done_ = true;
            failed.operation->error_ = error;
            if (failed.operation->completed) failed.operation->completed(*failed.operation);
            ReportLoadFailed(failed.name, failed.mode, error);
            continue;
        }
        request.operation->progress_ = 0.9f;
    }
}

void World::ProcessSceneRequests() {
    // Requests are served in order; a load held before activation holds the activation of the ones
    // behind it.
    while (!pendingLoads_.empty()) {
        PendingLoad& front = pendingLoads_.front();
        if (front.unload) {
            // Taken out of the queue before the unload, because handlers may queue new requests
            // and reallocate the list, which would leave front dangling.
            PendingLoad request = std::move(front);
            pendingLoads_.erase(pendingLoads_.begin());
            if (Scene* scene = request.unloadTarget.Get()) UnloadScene(*scene);
            request.operation->progress_ = 1;
            request.operation->done_ = true;
            if (request.operation->completed) request.operation->completed(*request.operation);
            continue;
        }
        // The scene may be staged already, from an earlier frame in which it was held or from
        // StageHeldLoadsBehindFront.
        if (!front.staged) {
            std::string error;
            front.staged = BuildStaged(front.name, error);
            if (!front.staged) {
                PendingLoad request = std::move(front);
                pendingLoads_.erase(pendingLoads_.begin());
                Log::Error(error);
                request.operation->failed_ = true;
                request.operation->done_ = true;
                request.operation->error_ = error;
                if (request.operation->completed) request.operation->completed(*request.operation);
                ReportLoadFailed(request.name, request.mode, error);
                continue;
            }
            // 0.9 means built but not yet activated; 1 comes only after activation.
            front.operation->progress_ = 0.9f;
        }
        // Ends the work for this frame; the next Step looks at the flag again.
        if (!front.operation->allowSceneActivation) {
            StageHeldLoadsBehindFront();
            return;
        }
        PendingLoad request = std::move(front);
        pendingLoads_.erase(pendingLoads_.begin());
        ActivateStaged(std::move(request.staged), request.mode);
        request.operation->progress_ = 1;
        request.operation->done_ = true;
        // Called after Awake, OnEnable and the loaded callbacks, but before Start, which waits for
        // the FlushStarts that follows in Step.
        if (request.operation->completed) request.operation->completed(*request.operation);
    }
}

} // namespace nh
