#include "core/util/InstanceParent.h"

#include "engine/base/Log.h"
#include "engine/object/World.h"
#include "engine/reflect/TypeRegistry.h"

NH_REGISTER(InstanceParent, "InstanceParent");

void InstanceParent::Awake() {
    Transform = &transform();
    if (InstanceParent* current = i.Get(); current && current != this) {
        nh::Log::Info(gameObject().name(), " Destroyed");
        nh::World::Current().Destroy(gameObject());
        return;
    }
    i = this;
}
