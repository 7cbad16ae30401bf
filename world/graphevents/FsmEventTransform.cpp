/*
 * Sends the held transform to the owner's graph when a scene event calls the registered operation.
 */
#include "world/graphevents/FsmEventTransform.h"

#include "engine/graph/GraphOwner.h"
#include "engine/object/Transform.h"
#include "engine/reflect/TypeRegistry.h"

NH_REGISTER(FsmEventTransform, "FsmEventTransform")
    .Field("fsmOwner", &FsmEventTransform::fsmOwner)
    .Field("eventName", &FsmEventTransform::eventName)
    .Field("target", &FsmEventTransform::target)
    .Op("SendEventToFsm", &FsmEventTransform::SendEventToFsm);

void FsmEventTransform::SendEventToFsm() {
    // The target travels as a plain nh::Component reference, so the graph receives the base type.
    if (nh::GraphOwner* owner = fsmOwner.Get())
        owner->SendEvent(eventName, nh::Value(nh::Ref<nh::Component>(target.Get())), this);
}
