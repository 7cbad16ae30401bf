#pragma once

#include <string_view>

#include "engine/base/Quaternion.h"
#include "engine/base/Vector3.h"
#include "engine/object/GameObject.h"

namespace nh {

// Builds <assets>/templates/<name>.template.json under `parent` (the active scene's root when null);
// creation and enable of the new objects run before this returns. The new root is named after the
// template's root with "(Clone)" added, and made-at-run-time objects have no stable id. A template that
// cannot be built logs one error naming the file and the key, leaves nothing behind and returns null.
GameObject* InstantiateTemplate(std::string_view templateName, Transform* parent = nullptr);
// As above, placed at a world position and rotation.
GameObject* InstantiateTemplate(std::string_view templateName, Transform* parent, Vector3 position,
                                Quaternion rotation);
GameObject* Instantiate(std::string_view templateName, Transform* parent, Vector3 position, Quaternion rotation);

// Clones an object and its children: registered fields are copied, and references that point into
// the original's subtree are pointed at the matching clones (others are kept). Components of
// unregistered types are left out with a warning. Without a parent the clone keeps the original's
// world pose at the root of the active scene; with one it keeps the original's local pose under it.
GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
GameObject* Instantiate(const GameObject& original, Vector3 position, Quaternion rotation, Transform* parent = nullptr);

// Clones the component's object and returns the clone's matching component.
template <class T>
requires std::is_base_of_v<Component, T> T* Instantiate(const T& original, Transform* parent = nullptr) {
    const GameObject& source = original.gameObject();
    size_t index = 0;
    for (const auto& c : source.components()) {
        if (c.get() == &original) break;
        if (c->alive()) ++index;
    }
    GameObject* clone = Instantiate(source, parent);
    if (!clone) return nullptr;
    size_t at = 0;
    for (const auto& c : clone->components())
        if (c->alive() && at++ == index) return dynamic_cast<T*>(c.get());
    return clone->GetComponent<T>();
}

} // namespace nh
