/*
 * Builds an endless routine that calls an action once a frame while its component may run.
 */
#include "core/toolkit/TickUtil.h"

#include "engine/object/GameObject.h"

namespace {

nh::Routine Loop(std::function<void()> action, nh::Ref<nh::Component> component, nh::Ref<nh::GameObject> owner) {
    co_await nh::NextFrame();
    while (true) {
        nh::GameObject* object = owner.Get();
        // Both references are read anew after every wait. A component removed from a living object
        // only idles the loop.
        if (!object) co_return;
        nh::Component* served = component.Get();
        if (served && served->enabled() && object->activeInHierarchy()) action();
        co_await nh::NextFrame();
    }
}

} // namespace

nh::Routine TickUtil::Update(std::function<void()> action, nh::Component& component) {
    return Loop(std::move(action), nh::Ref<nh::Component>(component), nh::Ref<nh::GameObject>(component.gameObject()));
}
