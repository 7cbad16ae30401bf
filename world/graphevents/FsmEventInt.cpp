/*
 * Lets a scene event send the named graph event with the stored value to fsmOwner; without an
 * owner nothing is sent.
 */
#include "world/graphevents/FsmEventInt.h"

#include "engine/graph/GraphOwner.h"
#include "engine/reflect/TypeRegistry.h"

NH_REGISTER(FsmEventInt, "FsmEventInt")
    .Field("fsmOwner", &FsmEventInt::fsmOwner)
    .Field("eventName", &FsmEventInt::eventName)
    .Field("value", &FsmEventInt::value)
    .Op("SendEventToFsm", &FsmEventInt::SendEventToFsm);

void FsmEventInt::SendEventToFsm() {
    if (nh::GraphOwner* owner = fsmOwner.Get()) owner->SendEvent(eventName, nh::Value(value), this);
}
