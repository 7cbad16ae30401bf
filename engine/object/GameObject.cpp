/*
 * Attaches components, works out whether an object is active, climbs to its parent and scene, and
 * searches by name or tag. Creation, activation and search order are handed to the World, while
 * parent and child links are read from the Transform, so both pointers must be set before those
 * calls. Two process-wide counters track layer and hierarchy changes, and the cached active state
 * is checked against the second.
 */
#include "engine/object/GameObject.h"

#include "engine/base/Log.h"
#include "engine/object/World.h"

namespace nh {

GameObject::GameObject(std::string name) : name_(std::move(name)) {}

GameObject::~GameObject() {
    // Components go first (in reverse), the transform last: component destructors may still read it.
    while (components_.size() > 1) components_.pop_back();
    // Only index 0, the transform's place, is left by now. Popping one at a time fixes the order,
    // which the standard leaves open for a vector's clear.
    components_.clear();
}

GameObject& GameObject::Create(std::string name, Transform* parent) {
    return World::Current().CreateObject(std::move(name), parent);
}

namespace {
uint64_t layerChanges = 0;
}

uint64_t GameObject::layerChangeCount() { return layerChanges; }

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::Error("Layer " + std::to_string(layer) + " of '" + name_ + "' is outside 0..31");
        return;
    }
    if (layer_ != layer) ++layerChanges;
    layer_ = layer;
}

namespace {
uint64_t hierarchyChanges = 1; // cached answers start at 0, so the first question always walks
} // namespace

void GameObject::NoteHierarchyChange() { ++hierarchyChanges; }
uint64_t GameObject::hierarchyChangeCount() { return hierarchyChanges; }

// A change anywhere outdates every object's cached answer. If the count goes from 5 to 6, an
// active child stamped 5 asks its parent, and both store their answers with 6; a sibling asked
// next stops at that parent.
bool GameObject::activeInHierarchy() const {
    if (activeCheckedAt_ != hierarchyChanges) {
        // The parent's own cached answer serves all of its children until the next change.
        const GameObject* parent = Parent();
        activeInHierarchy_ = activeSelf_ && (!parent || parent->activeInHierarchy());
        activeCheckedAt_ = hierarchyChanges;
    }
    return activeInHierarchy_;
}

void GameObject::SetActive(bool active) { world_->SetActive(*this, active); }

Scene* GameObject::scene() const {
    const GameObject* root = this;
    while (GameObject* parent = root->Parent()) root = parent;
    return root->scene_;
}

GameObject* GameObject::Parent() const {
    Transform* parent = transform_->parent();
    return parent ? &parent->gameObject() : nullptr;
}

size_t GameObject::ChildCount() const { return transform_->children().size(); }

GameObject& GameObject::ChildAt(size_t index) const { return transform_->children()[index]->gameObject(); }

// Kept out of the header, where Component is only forward-declared. A destroyed component can stay
// in the list until it is freed, and lookups skip it through this.
bool GameObject::IsLiveComponent(const Component* c) { return c->alive(); }

// Takes a non-null component. Back pointer, class id, list entry and both counts are in place
// before the world is told, because Awake and OnEnable may run inside that call and look
// components up.
Component& GameObject::AttachComponent(std::unique_ptr<Component> component) {
    Component& ref = *component;
    ref.gameObject_ = this;
    ref.classId_ = detail::ComponentClassId(typeid(ref));
    components_.push_back(std::move(component));
    ++componentsVersion_;
    NoteHierarchyChange();
    world_->OnComponentAttached(ref);
    return ref;
}

GameObject* GameObject::Find(std::string_view name) {
    GameObject* found = nullptr;
    World::Current().ForEachObjectInSceneOrder(false, [&](const GameObject& go) {
        if (go.name_ != name) return true;
        found = const_cast<GameObject*>(&go);
        return false;
    });
    return found;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    GameObject* found = nullptr;
    World::Current().ForEachObjectInSceneOrder(false, [&](const GameObject& go) {
        if (go.tag_ != tag) return true;
        found = const_cast<GameObject*>(&go);
        return false;
    });
    return found;
}

// The visitor keeps returning true, so the walk runs to its end and the result follows scene
// order; no match gives an empty vector.
std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> found;
    World::Current().ForEachObjectInSceneOrder(false, [&](const GameObject& go) {
        if (go.tag_ == tag) found.push_back(const_cast<GameObject*>(&go));
        return true;
    });
    return found;
}

} // namespace nh
