/*
 * Keeps joints in the Bullet world in step with their components. Enabling hands a joint to the
 * current world's BulletWorld, and disabling or destroying takes it out through the owner its
 * proxy names. Setters that accept a value call Changed, which removes a registered joint and adds
 * it again. The hinge angle is read back from the live constraint. The registrations at the end
 * give reflection the fields directly, without a call to Changed.
 */
#include "engine/physics/Joint.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/object/GameObject.h"
#include "engine/object/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/BulletWorld.h"
#include "engine/reflect/TypeRegistry.h"

namespace nh {

Joint::~Joint() {
    if (proxy_) proxy_->owner->RemoveJoint(*this);
}

void Joint::OnEnable() { detail::BulletWorld::Of(World::Current()).AddJoint(*this); }
void Joint::OnDisable() {
    if (proxy_) proxy_->owner->RemoveJoint(*this);
}

void Joint::Changed() {
    // An unregistered joint needs no rebuild; OnEnable will add it with the fields as they are
    // then.
    if (!proxy_) return;
    // Read before the removal, since proxy_ must not be relied on after RemoveJoint.
    detail::BulletWorld* owner = proxy_->owner;
    owner->RemoveJoint(*this);
    // This is a new connection, so what is taken at connection, such as the pose a fixed joint
    // holds, comes from where the bodies are now.
    owner->AddJoint(*this);
}

void Joint::SetConnectedBody(Rigidbody* body) {
    connectedBody_ = body;
    Changed();
}
void Joint::SetAnchor(Vector3 anchor) {
    if (!std::isfinite(anchor.x + anchor.y + anchor.z)) {
        Log::Warning("Physics: ", gameObject().name(), ": a joint anchor that is not a number was refused");
        return;
    }
    anchor_ = anchor;
    Changed();
}
void Joint::SetConnectedAnchor(Vector3 anchor) {
    if (!std::isfinite(anchor.x + anchor.y + anchor.z)) {
        Log::Warning("Physics: ", gameObject().name(), ": a joint anchor that is not a number was refused");
        return;
    }
    connectedAnchor_ = anchor;
    // An anchor set by hand takes over from the automatic one. Cleared before Changed, so the
    // reconnection already sees it.
    autoConfigureConnectedAnchor = false;
    Changed();
}

void HingeJoint::SetAxis(Vector3 axis) {
    // The limit is on the squared length, so axes shorter than 1e-5 are refused. NaN makes that
    // comparison false, hence the separate finiteness test. The accepted axis is stored without
    // being normalized.
    if (axis.sqrMagnitude() < 1e-10f || !std::isfinite(axis.x + axis.y + axis.z)) {
        Log::Warning("Physics: ", gameObject().name(), ": a hinge axis of zero length or not a number was refused");
        return;
    }
    axis_ = axis;
    Changed();
}

float HingeJoint::angle() const {
    // Returns 0 while the joint is not registered or its proxy holds no constraint.
    if (!proxy_ || !proxy_->constraint) return 0;
    // Unchecked cast: the world must build a btHingeConstraint for every HingeJoint. Bullet
    // reports radians, so a quarter turn of about 1.571 becomes 90.
    auto* hinge = static_cast<btHingeConstraint*>(proxy_->constraint.get());
    return hinge->getHingeAngle() * Mathf::Rad2Deg;
}

// A friend of the joint classes, so the registrations below can name their private fields. Public
// fields are registered by direct pointers.
struct JointFields {
    static constexpr auto connectedBody = &Joint::connectedBody_;
    static constexpr auto anchor = &Joint::anchor_;
    static constexpr auto connectedAnchor = &Joint::connectedAnchor_;
    static constexpr auto axis = &HingeJoint::axis_;
};

NH_REGISTER(JointLimits, "JointLimits").Field("min", &JointLimits::min).Field("max", &JointLimits::max);
NH_REGISTER(JointMotor, "JointMotor")
    .Field("targetVelocity", &JointMotor::targetVelocity)
    .Field("force", &JointMotor::force);
NH_REGISTER(JointSpring, "JointSpring")
    .Field("spring", &JointSpring::spring)
    .Field("damper", &JointSpring::damper)
    .Field("targetPosition", &JointSpring::targetPosition);
NH_REGISTER(Joint, "Joint")
    .Field("connectedBody", JointFields::connectedBody)
    .Field("anchor", JointFields::anchor)
    .Field("connectedAnchor", JointFields::connectedAnchor)
    .Field("autoConfigureConnectedAnchor", &Joint::autoConfigureConnectedAnchor);
NH_REGISTER(SpringJoint, "SpringJoint")
    .Base<Joint>()
    .Field("spring", &SpringJoint::spring)
    .Field("damper", &SpringJoint::damper)
    .Field("minDistance", &SpringJoint::minDistance)
    .Field("maxDistance", &SpringJoint::maxDistance);
NH_REGISTER(HingeJoint, "HingeJoint")
    .Base<Joint>()
    .Field("axis", JointFields::axis)
    .Field("useLimits", &HingeJoint::useLimits)
    .Field("limits", &HingeJoint::limits)
    .Field("useMotor", &HingeJoint::useMotor)
    .Field("motor", &HingeJoint::motor)
    .Field("useSpring", &HingeJoint::useSpring)
    .Field("spring", &HingeJoint::spring);
NH_REGISTER(FixedJoint, "FixedJoint").Base<Joint>();
NH_REGISTER(CharacterJoint, "CharacterJoint")
    .Base<Joint>()
    .Field("axis", &CharacterJoint::axis)
    .Field("swingAxis", &CharacterJoint::swingAxis)
    .Field("twistLimit", &CharacterJoint::twistLimit)
    .Field("swing1Limit", &CharacterJoint::swing1Limit)
    .Field("swing2Limit", &CharacterJoint::swing2Limit);

} // namespace nh
