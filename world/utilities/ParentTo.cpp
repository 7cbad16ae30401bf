/*
 * Reparents the object from OnEnable, so enabling it again attaches it again, even if it was moved
 * elsewhere meanwhile.
 */
#include "world/utilities/ParentTo.h"

#include "engine/base/Log.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/reflect/TypeRegistry.h"

NH_REGISTER(ParentTo, "ParentTo").Field("Parent", &ParentTo::Parent);

void ParentTo::OnEnable() {
    nh::Log::Info(gameObject().name(), " parent to");
    if (nh::Transform* parent = Parent.Get()) transform().SetParent(parent, true);
}
