#pragma once

#include <functional>
#include <string>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "tests/player/ModeRig.h"

namespace nh::test {

// The player rig with helpers for carried items: an item is a small frozen box made dormant, filled,
// then woken as a scene would load it. The rig's camera sits at (0, 1.6, 0) looking along +z.
class ItemRig : public ModeRig {
protected:
    template <class T>
    T& MakeItem(const std::string& name, Vector3 position, const std::function<void(T&)>& fill = {}) {
        GameObject& object = Make(name);
        object.SetTag("Scenario");
        object.SetActive(false);
        object.transform().SetPosition(position);
        object.AddComponent<BoxCollider>().SetSize({0.1f, 0.1f, 0.1f});
        object.GetComponent<BoxCollider>()->SetIsTrigger(true);
        Rigidbody& body = object.AddComponent<Rigidbody>();
        body.SetIsKinematic(true);
        body.SetUseGravity(false);
        T& item = object.AddComponent<T>();
        if (fill) fill(item);
        object.SetActive(true);
        return item;
    }
    // A solid box, tagged, with its centre at `position`.
    GameObject& Block(const std::string& name, const std::string& tag, Vector3 position, Vector3 size = {1, 1, 1}) {
        GameObject& object = Make(name);
        object.SetTag(tag);
        object.transform().SetPosition(position);
        object.AddComponent<BoxCollider>().SetSize(size);
        return object;
    }
};

} // namespace nh::test
