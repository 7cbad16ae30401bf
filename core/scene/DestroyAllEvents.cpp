/*
 * Forwards the component's own destruction to the hub, keeping no state.
 */
#include "core/scene/DestroyAllEvents.h"

#include "core/hub/Message.h"
#include "engine/reflect/TypeRegistry.h"

NH_REGISTER(DestroyAllEvents, "DestroyAllEvents");

void DestroyAllEvents::OnDestroy() { Message::SceneDestroyEvent.Raise(); }
