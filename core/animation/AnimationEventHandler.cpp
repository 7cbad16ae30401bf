/*
 * Fires a component's scene events by position, for callers that can only name a method. The eight
 * numbered methods are registered as ops and pass their own number to Fire, which checks it
 * against the list and invokes a copy of the entry. Entries from position 8 on have no op and are
 * reached only through Fire itself.
 */
#include "core/animation/AnimationEventHandler.h"

#include "engine/base/Log.h"
#include "engine/object/GameObject.h"
#include "engine/reflect/TypeRegistry.h"

NH_REGISTER(AnimationEventHandler, "AnimationEventHandler")
    .Field("Events", &AnimationEventHandler::Events)
    .Op("Event0", &AnimationEventHandler::Event0)
    .Op("Event1", &AnimationEventHandler::Event1)
    .Op("Event2", &AnimationEventHandler::Event2)
    .Op("Event3", &AnimationEventHandler::Event3)
    .Op("Event4", &AnimationEventHandler::Event4)
    .Op("Event5", &AnimationEventHandler::Event5)
    .Op("Event6", &AnimationEventHandler::Event6)
    .Op("Event7", &AnimationEventHandler::Event7);

void AnimationEventHandler::Fire(int index) {
    // With three events, 0 to 2 pass, while 3 or a negative index is logged and dropped.
    if (index < 0 || size_t(index) >= Events.size()) {
        nh::Log::Warning("AnimationEventHandler on ", gameObject().name(), ": no event ", index, " (it has ",
                         Events.size(), ")");
        return;
    }
    // Copy: an event's calls may change the list.
    const nh::SceneEvent event = Events[size_t(index)];
    event.Invoke();
}
