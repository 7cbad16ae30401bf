/*
 * After the frame's updates, casts a ray from above the object and passes the normal it hits, with
 * the current rotation, to AlignedEuler, whose result becomes the new rotation. A miss or rubble
 * returns before anything is written.
 */
#include "world/helpers/AlignToGround.h"

#include "engine/base/Mathf.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Time.h"

NH_REGISTER(AlignToGround, "AlignToGround").Field("layers", &AlignToGround::layers);

// Replaces whatever mask the field held before start.
void AlignToGround::Start() { layers = nh::LayerMask::GetMask({"Ground"}); }

nh::Vector3 AlignToGround::AlignedEuler(nh::Quaternion current, nh::Vector3 groundNormal, float dt) {
    const nh::Vector3 forward = current * nh::Vector3::forward();
    const nh::Vector3 along = nh::Vector3::ProjectOnPlane(forward, groundNormal);
    const nh::Vector3 target = nh::Quaternion::LookRotation(along, groundNormal).eulerAngles();
    const nh::Vector3 now = current.eulerAngles();
    const float t = nh::Mathf::Clamp01(dt);
    // Here t weighs the current tilt, not the ground's: with dt 0.02, a target of 10 and a current
    // 20 give 10.2.
    return {target.x + (now.x - target.x) * t, now.y, target.z + (now.z - target.z) * t};
}

void AlignToGround::LateUpdate() {
    nh::Transform& self = transform();
    nh::RaycastHit hit;
    if (!nh::Physics::Raycast(self.position() + nh::Vector3::up() * RayLift, -self.up(), hit, RayLength, layers))
        return;
    if (hit.collider && hit.collider->gameObject().CompareTag("Rubble")) return;
    self.SetEulerAngles(AlignedEuler(self.rotation(), hit.normal, nh::Time::deltaTime()));
}
