#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/object/ComponentCast.h"
#include "engine/object/Object.h"
#include "engine/object/Ref.h"

namespace nh {

class Component;
class Transform;
class Scene;
class World;

// A scene object: name, tag, layer, active flag, a transform and an ordered list of components.
// Objects are created and destroyed through the world (GameObject::Create, Destroy) so that the
// lifecycle runs in the documented order.
class GameObject final : public Object {
public:
    ~GameObject() override;

    // Creates an empty active object at the root of the active scene (or under `parent`).
    static GameObject& Create(std::string name = "GameObject", Transform* parent = nullptr);

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer);
    // Bumped by every object's layer change, so systems that mirror layers look only after one.
    static uint64_t layerChangeCount();

    // The id this object has in its scene or template file; stable across runs and used by saves.
    // Objects made at run time have an empty id.
    const std::string& stableId() const { return stableId_; }
    void SetStableId(std::string id) { stableId_ = std::move(id); }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);

    Transform& transform() const { return *transform_; }
    Scene* scene() const;
    // The world that made this object and runs its lifecycle: game code reaches systems as
    // `X::Of(world())` rather than through the current world.
    World& world() const { return *world_; }

    // Adds a component. On a live, active object its Awake and OnEnable run before this returns.
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        AttachComponent(std::move(component));
        return ref;
    }
    // Takes ownership of a component made elsewhere (the scene loader creates them by type name).
    Component& AttachComponent(std::unique_ptr<Component> component);

    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* typed = ComponentAs<T>(c.get()); typed && IsLiveComponent(c.get())) return typed;
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : components_)
            if (auto* typed = ComponentAs<T>(c.get()); typed && IsLiveComponent(c.get())) out.push_back(typed);
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        GetComponents(out);
        return out;
    }
    // Depth first, parents first, this object included; inactive objects only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        VisitHierarchy(includeInactive, [&](const GameObject& go) {
            found = go.GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        VisitHierarchy(includeInactive, [&](const GameObject& go) {
            go.GetComponents(out);
            return true;
        });
        return out;
    }
    // This object, then its ancestors.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const {
        for (const GameObject* go = this; go; go = go->Parent())
            if (includeInactive || go->activeInHierarchy())
                if (T* found = go->GetComponent<T>()) return found;
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // Bumped whenever a component is attached or removed, so systems may keep lists of components.
    uint32_t componentsVersion() const { return componentsVersion_; }
    // Bumped by every change of any object's active flag, parent, sibling order or components (added,
    // removed or destroyed), so systems may keep what they found in a hierarchy until it changes.
    static uint64_t hierarchyChangeCount();

    // First active object with this name / tag in stable scene order (loaded scenes in load order,
    // roots in order, depth first). Inactive objects are not found, as game code expects.
    static GameObject* Find(std::string_view name);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

    // Visits this object and its descendants depth first, parents first; the visitor returns false to
    // stop. Inactive subtrees are skipped unless includeInactive.
    template <class F>
    bool VisitHierarchy(bool includeInactive, F&& visit) const;

    GameObject* Parent() const;
    size_t ChildCount() const;
    GameObject& ChildAt(size_t index) const;

private:
    friend class World;
    friend class Transform;
    friend class Component;
    explicit GameObject(std::string name);

    static bool IsLiveComponent(const Component* c);
    // An object's cached answer of activeInHierarchy holds while the hierarchy count it was taken at
    // is current.
    static void NoteHierarchyChange();
    void SetActiveSelfFlag(bool active) {
        activeSelf_ = active;
        NoteHierarchyChange();
    }

    std::string name_;
    std::string tag_ = "Untagged";
    std::string stableId_;
    int layer_ = 0;
    uint32_t componentsVersion_ = 0;
    bool activeSelf_ = true;
    bool live_ = false; // lifecycle has begun (false while a scene or template is being built)
    bool destroyQueued_ = false;
    bool persistent_ = false; // kept across scene loads
    mutable bool activeInHierarchy_ = true;
    mutable uint64_t activeCheckedAt_ = 0; // the hierarchy count activeInHierarchy_ was taken at
    Scene* scene_ = nullptr;               // meaningful on roots; children report their root's scene
    World* world_ = nullptr;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    uint64_t sequence_ = 0;
    size_t worldIndex_ = 0; // position in the world's object list, for O(1) removal
};

} // namespace nh

#include "engine/object/Transform.h"

namespace nh {

template <class F>
bool GameObject::VisitHierarchy(bool includeInactive, F&& visit) const {
    if (!includeInactive && !activeInHierarchy()) return true;
    if (!alive()) return true;
    if (!visit(*this)) return false;
    for (size_t i = 0; i < ChildCount(); ++i)
        if (!ChildAt(i).VisitHierarchy(includeInactive, visit)) return false;
    return true;
}

} // namespace nh
