#include "world/flies/Fly.h"

#include "engine/base/Quaternion.h"
#include "engine/object/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Time.h"

NH_REGISTER(Fly, "Fly")
    .Field("debug", &Fly::debug)
    .Field("forwardSpeed", &Fly::forwardSpeed)
    .Field("angularSpeed", &Fly::angularSpeed)
    .Field("targetPosition", &Fly::targetPosition);

void Fly::UpdateMove() {
    const float dt = nh::Time::deltaTime();
    nh::Transform& self = transform();
    const nh::Vector3 toTarget = targetPosition - self.position();
    // Sitting on its target the fly keeps its heading rather than snapping to a made-up one.
    if (toTarget.sqrMagnitude() > 1e-12f)
        self.SetRotation(
            nh::Quaternion::Lerp(self.rotation(), nh::Quaternion::LookRotation(toTarget), angularSpeed * dt));
    self.SetPosition(self.position() + self.forward() * (forwardSpeed * dt));
}
