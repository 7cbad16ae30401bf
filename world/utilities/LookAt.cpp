/*
 * Aims the transform during Update, so movement the target makes later in a frame shows one frame
 * late.
 */
#include "world/utilities/LookAt.h"

#include "engine/object/Transform.h"
#include "engine/reflect/TypeRegistry.h"

NH_REGISTER(LookAt, "LookAt").Field("target", &LookAt::target);

void LookAt::Update() {
    if (nh::Transform* aim = target.Get()) transform().LookAt(*aim, nh::Vector3::up());
}
