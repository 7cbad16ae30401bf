#pragma once

#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/object/ComponentCast.h"
#include "engine/object/Object.h"
#include "engine/object/Ref.h"
#include "engine/time/RoutineHandle.h"

namespace nh {

class GameObject;
class Transform;
class Routine;
class World;

// Base of every component. The world calls the lifecycle hooks (see World); a component only
// overrides the ones it needs: a per-frame hook that is never overridden costs nothing after its
// first call.
class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    // The world of this component's object (valid once attached, from Awake on).
    World& world() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, and its object active in the hierarchy.
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;

    // Component routines stop when this component's object is deactivated or destroyed, and through
    // StopAllRoutines; disabling the component alone does not stop them. The first step runs inside
    // this call. Starting one on an inactive object logs an error and starts nothing.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // The type's place in the start and per-frame order (from the registry; 0 when not registered).
    int executionOrder() const;
    std::type_index type() const { return typeid(*this); }

protected:
    // Lifecycle hooks. Awake runs once when the object first becomes live, OnEnable/OnDisable whenever
    // the component becomes (in)active and enabled, Start once before its first per-frame call,
    // OnDestroy once when destroyed (only for components that were awoken).
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void Update() { callbackUnused_ |= UpdateBit; }
    virtual void FixedUpdate() { callbackUnused_ |= FixedUpdateBit; }
    virtual void LateUpdate() { callbackUnused_ |= LateUpdateBit; }

private:
    friend class World;
    friend class GameObject;
    friend class UpdateList;
    template <class T>
    friend T* ComponentAs(Component* component);

    static constexpr uint8_t UpdateBit = 1, FixedUpdateBit = 2, LateUpdateBit = 4;

    // Smallest first: they fill the tail of Object, so a component stays 56 bytes and the fields a
    // subclass adds keep sharing its first cache line.
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool isEnabledNow_ = false; // OnEnable ran and OnDisable has not
    bool destroyQueued_ = false;
    uint8_t callbackUnused_ = 0;
    uint8_t listBits_ = 0; // membership of the world's per-frame lists (see UpdateList)
    int executionOrder_ = 0;
    uint32_t routineCount_ = 0;
    uint32_t classId_ = 0; // the concrete class's number (see ComponentCast.h); 0 until attached
    GameObject* gameObject_ = nullptr;
    uint64_t sequence_ = 0; // creation order: breaks ties of equal execution order
};

// `component` as a T (a class or an interface it implements), or null: dynamic_cast's answer, asked
// once per concrete class and then read from a table.
template <class T>
T* ComponentAs(Component* component) {
    using Target = std::remove_cv_t<T>;
    if constexpr (std::is_same_v<Target, Component>) {
        return component;
    } else {
        if (!component) return nullptr;
        const uint32_t id = component->classId_;
        if (id == 0) return dynamic_cast<Target*>(component);
        std::vector<detail::CastEntry>& entries = detail::CastTable<Target>::entries;
        if (id >= entries.size()) entries.resize(id + 1);
        detail::CastEntry& entry = entries[id];
        if (entry.state == detail::CastEntry::State::Unknown) {
            Target* typed = dynamic_cast<Target*>(component);
            entry.state = typed ? detail::CastEntry::State::Yes : detail::CastEntry::State::No;
            if (typed) entry.offset = reinterpret_cast<char*>(typed) - reinterpret_cast<char*>(component);
        }
        if (entry.state == detail::CastEntry::State::No) return nullptr;
        return reinterpret_cast<Target*>(reinterpret_cast<char*>(component) + entry.offset);
    }
}

} // namespace nh

#include "engine/object/GameObject.h"

namespace nh {

template <class T>
T* Component::GetComponent() const {
    return gameObject_->template GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->template GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return gameObject_->template GetComponentInParent<T>(includeInactive);
}

} // namespace nh
