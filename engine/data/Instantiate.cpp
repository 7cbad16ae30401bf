/*
 * Makes live objects at run time, either from a named template or by copying an existing object
 * with its children. Both routes fill the new tree while it is held inactive, settle references,
 * name and pose the root, and only then let it wake. The template route leaves building and
 * reference resolving to SceneBuilder; the copy route walks the tree once to make the objects,
 * then goes over the component pairs to copy fields and redirect references.
 */
#include "engine/data/Instantiate.h"

#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/data/Resources.h"
#include "engine/data/SceneBuilder.h"
#include "engine/object/Transform.h"
#include "engine/reflect/TypeRegistry.h"

namespace nh {

namespace {

// An original component and its copy, kept until the whole tree exists. Neither pointer owns its
// component.
struct ClonePair {
    const Component* from;
    Component* to;
};

// Fills `to`, which the caller has already created, and recurses into live children. `map` and
// `pairs` are shared by the whole recursion; field values are not copied here, because a reference
// may point at an object that has no clone yet.
void CloneTree(World& world, const GameObject& from, GameObject& to, std::unordered_map<const Object*, Object*>& map,
               std::vector<ClonePair>& pairs) {
    map[&from] = &to;
    map[&from.transform()] = &to.transform();
    to.SetTag(from.tag());
    to.SetLayer(from.layer());
    to.SetStableId({});
    for (const auto& c : from.components()) {
        // The new object already has its own transform, so that one is mapped above and posed by
        // the caller instead of being attached again.
        if (!c->alive() || c.get() == &from.transform()) continue;
        const TypeInfo* type = TypeRegistry::FindFor(*c);
        if (!type || !type->canCreate()) {
            Log::Warning("Instantiate: component ", TypeRegistry::NameOf(typeid(*c)), " of '", from.name(),
                         "' is not registered and was left out of the clone");
            continue;
        }
        Component& copy = to.AttachComponent(type->Create());
        copy.SetEnabled(c->enabled());
        map[c.get()] = &copy;
        pairs.push_back({c.get(), &copy});
    }
    for (size_t i = 0; i < from.ChildCount(); ++i) {
        const GameObject& child = from.ChildAt(i);
        if (!child.alive()) continue;
        GameObject& made = world.CreateObject(child.name(), &to.transform());
        made.transform().SetLocalPosition(child.transform().localPosition());
        made.transform().SetLocalRotation(child.transform().localRotation());
        made.transform().SetLocalScale(child.transform().localScale());
        // Set while the root is still inactive, so this child stays off when the root is
        // activated.
        if (!child.activeSelf()) made.SetActive(false);
        CloneTree(world, child, made, map, pairs);
    }
}

} // namespace

GameObject* InstantiateTemplate(std::string_view templateName, Transform* parent) {
    SceneBuilder builder({Resources::Root(), true});
    GameObject* root = nullptr;
    // References are resolved only after a successful build. A failed build may still have set
    // `root`, hence the check before destroying.
    if (!builder.BuildTemplate(templateName, parent, root) || !builder.ResolveReferences()) {
        // Held inactive and never woken: destroying it runs no lifecycle.
        if (root) World::Current().DestroyImmediate(*root);
        Log::Error(builder.error());
        return nullptr;
    }
    root->SetName(root->name() + "(Clone)");
    builder.ReleaseHeld();
    return root;
}

GameObject* InstantiateTemplate(std::string_view templateName, Transform* parent, Vector3 position,
                                Quaternion rotation) {
    SceneBuilder builder({Resources::Root(), true});
    GameObject* root = nullptr;
    if (!builder.BuildTemplate(templateName, parent, root) || !builder.ResolveReferences()) {
        if (root) World::Current().DestroyImmediate(*root);
        Log::Error(builder.error());
        return nullptr;
    }
    root->SetName(root->name() + "(Clone)");
    // Posed before the release, so creation code sees the final position.
    root->transform().SetPositionAndRotation(position, rotation);
    builder.ReleaseHeld();
    return root;
}

GameObject* Instantiate(std::string_view templateName, Transform* parent, Vector3 position, Quaternion rotation) {
    return InstantiateTemplate(templateName, parent, position, rotation);
}

static GameObject* CloneObject(const GameObject& original, Transform* parent, const Vector3* position,
                               const Quaternion* rotation) {
    if (!original.alive()) {
        Log::Error("Instantiate: the original object is destroyed");
        return nullptr;
    }
    World& world = World::Current();
    GameObject& root = world.CreateObject(original.name() + "(Clone)", parent);
    // Held inactive while it is filled, so creation and enable see the finished copy.
    world.SetActive(root, false);
    std::unordered_map<const Object*, Object*> map;
    std::vector<ClonePair> pairs;
    CloneTree(world, original, root, map, pairs);
    for (const ClonePair& pair : pairs) TypeRegistry::CopyFields(*pair.from, *pair.to);
    auto remap = [&map](Object* object) -> Object* {
        auto it = map.find(object);
        // Anything not in the map, null included, is returned unchanged.
        return it == map.end() ? object : it->second;
    };
    // Must follow the field copy, which would otherwise overwrite the redirected references with
    // the original ones.
    for (const ClonePair& pair : pairs) TypeRegistry::RemapRefs(*pair.to, remap);
    const Transform& from = original.transform();
    root.transform().SetLocalScale(from.localScale());
    if (position && rotation) {
        root.transform().SetPositionAndRotation(*position, *rotation);
    } else if (parent) {
        // A local position of (1, 0, 0) stays (1, 0, 0) under the new parent, wherever that parent
        // stands.
        root.transform().SetLocalPosition(from.localPosition());
        root.transform().SetLocalRotation(from.localRotation());
    } else {
        root.transform().SetPositionAndRotation(from.position(), from.rotation());
    }
    // A clone of an object that is itself switched off stays inactive.
    if (original.activeSelf()) world.SetActive(root, true);
    return &root;
}

GameObject* Instantiate(const GameObject& original, Transform* parent) {
    return CloneObject(original, parent, nullptr, nullptr);
}

GameObject* Instantiate(const GameObject& original, Vector3 position, Quaternion rotation, Transform* parent) {
    return CloneObject(original, parent, &position, &rotation);
}

} // namespace nh
