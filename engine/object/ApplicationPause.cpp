#include "engine/object/ApplicationPause.h"

#include <vector>

#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/Ref.h"
#include "engine/object/World.h"

namespace nh {

void SendApplicationPause(World& world, bool paused) {
    // Gathered first: a listener's reaction may start or stop things in the scene being walked.
    std::vector<std::pair<Ref<Component>, ApplicationPauseListener*>> listeners;
    world.ForEachObjectInSceneOrder(true, [&](const GameObject& go) {
        for (const auto& c : go.components())
            if (auto* listener = ComponentAs<ApplicationPauseListener>(c.get()); listener && c->alive())
                listeners.emplace_back(Ref<Component>(c.get()), listener);
        return true;
    });
    for (const auto& [component, listener] : listeners)
        if (component) listener->OnApplicationPause(paused);
}

} // namespace nh
