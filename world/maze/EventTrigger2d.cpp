/*
 * Filters trigger contacts through IsPlayerZuv, so other colliders entering the volume do not
 * invoke the bound scene calls.
 */
#include "world/maze/EventTrigger2d.h"

#include "engine/reflect/TypeRegistry.h"
#include "world/maze/ZuvTriggers.h"

NH_REGISTER(EventTrigger2d, "EventTrigger2d").Field("TriggerEnterEvent", &EventTrigger2d::TriggerEnterEvent);

void EventTrigger2d::OnTriggerEnter2D(nh::Collider2D& other) {
    if (IsPlayerZuv(other)) TriggerEnterEvent.Invoke();
}
