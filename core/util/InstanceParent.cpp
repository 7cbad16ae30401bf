/*
 * Keeps one live instance in a static reference: the first to wake claims it, and a later one
 * destroys its own game object without touching the reference.
 */
#include "core/util/InstanceParent.h"

#include "engine/base/Log.h"
#include "engine/base/StaticResets.h"
#include "engine/object/World.h"
#include "engine/reflect/TypeRegistry.h"

NH_STATIC_RESTORE(InstanceParent, Session, InstanceParent::i);

NH_REGISTER(InstanceParent, "InstanceParent");

void InstanceParent::Awake() {
    Transform = &transform();
    if (InstanceParent* current = i.Get(); current && current != this) {
        nh::Log::Info(gameObject().name(), " Destroyed");
        world().Destroy(gameObject());
        return;
    }
    i = this;
}
