/*
 * Exposes one operation that sets both physics flags of rb from a single bool, so that kinematic
 * and gravity end up opposite; with rb unset it does nothing.
 */
#include "world/respawn/TogglePhysics.h"

#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"

NH_REGISTER(TogglePhysics, "TogglePhysics")
    .Field("rb", &TogglePhysics::rb)
    .Op("ToggleRigidbody", &TogglePhysics::ToggleRigidbody);

void TogglePhysics::ToggleRigidbody(bool value) {
    nh::Rigidbody* body = rb.Get();
    if (!body) return;
    body->SetIsKinematic(!value);
    body->SetUseGravity(value);
}
