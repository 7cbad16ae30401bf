/*
 * Keeps a body's settings in fields and mirrors them into a Bullet body while the component is in
 * a physics world. The link is proxy_: without it, setters only store their value, and velocities
 * are read from and written to pending fields. With it, velocities and forces go straight to the
 * Bullet body, and most setting changes are passed on through the owning world. Values that are
 * not finite are refused before they reach the simulation, and pushes in every mode end up in
 * ApplyForce.
 */
#include "engine/physics/Rigidbody.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/physics/internal/BulletWorld.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Time.h"

namespace nh {

using detail::FromBt;
using detail::ToBt;

// Takes the body out of its world if it is still in one, so that the world keeps no reference to a
// dead component.
Rigidbody::~Rigidbody() {
    if (proxy_) proxy_->owner->RemoveBody(*this);
}

void Rigidbody::OnEnable() {
    // Scene data is written straight into the fields, so check it here.
    if (!std::isfinite(mass_) || mass_ <= 0) {
        Log::Warning("Physics: ", gameObject().name(), ": a mass of ", mass_,
                     " was refused (it must be a number above 0)");
        // Falls back to a usable value rather than leaving the body out of the world. Bad drags
        // below are replaced the same way, but without a warning.
        mass_ = 1;
    }
    if (!std::isfinite(drag_) || drag_ < 0) drag_ = 0;
    if (!std::isfinite(angularDrag_) || angularDrag_ < 0) angularDrag_ = 0.05f;
    detail::BulletWorld::Of(World::Current()).AddBody(*this);
}
// Goes through the owner stored in the proxy, not World::Current(), so the body leaves the world
// that holds it even if another one is current.
void Rigidbody::OnDisable() {
    if (proxy_) proxy_->owner->RemoveBody(*this);
}

// One NaN or infinite component refuses the whole vector. `what` names the value in the warning.
// Callers return at once on false, so the old state stays.
bool Rigidbody::CheckFinite(Vector3 v, const char* what) const {
    if (std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) return true;
    Log::Warning("Physics: ", gameObject().name(), ": a ", what, " that is not a number was refused");
    return false;
}

// Tells the owning world that a setting has changed. Out of the world there is nothing to tell, as
// the field already holds the new value.
static void Changed(Rigidbody& rb, detail::BodyProxy* proxy) {
    if (proxy) proxy->owner->BodyFlagsChanged(rb);
}

// A refused mass leaves the old one in place, unlike OnEnable, which falls back to 1. Mass must
// stay above 0 because ApplyForce divides by it.
void Rigidbody::SetMass(float mass) {
    if (!std::isfinite(mass) || mass <= 0) {
        Log::Warning("Physics: ", gameObject().name(), ": a mass of ", mass,
                     " was refused (it must be a number above 0)");
        return;
    }
    mass_ = mass;
    Changed(*this, proxy_);
}
// Only the field is written here; the world is not notified, unlike with the mass.
void Rigidbody::SetDrag(float drag) {
    if (!std::isfinite(drag) || drag < 0) {
        Log::Warning("Physics: ", gameObject().name(), ": a drag of ", drag, " was refused");
        return;
    }
    drag_ = drag;
}
void Rigidbody::SetAngularDrag(float drag) {
    if (!std::isfinite(drag) || drag < 0) {
        Log::Warning("Physics: ", gameObject().name(), ": an angular drag of ", drag, " was refused");
        return;
    }
    angularDrag_ = drag;
}
void Rigidbody::SetUseGravity(bool use) {
    useGravity_ = use;
    Changed(*this, proxy_);
}
void Rigidbody::SetIsKinematic(bool kinematic) {
    // Setting the same value again returns early and so spares the world both notifications.
    if (kinematic == isKinematic_) return;
    isKinematic_ = kinematic;
    if (proxy_) proxy_->owner->BodyChanged(*proxy_); // contact pairs depend on it
    Changed(*this, proxy_);
}
void Rigidbody::SetCollisionDetectionMode(CollisionDetectionMode mode) {
    detection_ = mode;
    Changed(*this, proxy_);
}
void Rigidbody::SetConstraints(RigidbodyConstraints constraints) {
    constraints_ = constraints;
    Changed(*this, proxy_);
}
void Rigidbody::SetFreezeRotation(bool freeze) {
    // Clears all three rotation bits before setting them again, so position freezes survive, while
    // a single frozen rotation axis is lost when `freeze` is false.
    uint32_t bits = uint32_t(constraints_) & ~uint32_t(RigidbodyConstraints::FreezeRotation);
    if (freeze) bits |= uint32_t(RigidbodyConstraints::FreezeRotation);
    SetConstraints(RigidbodyConstraints(bits));
}

Vector3 Rigidbody::velocity() const {
    if (!proxy_) return pendingVelocity_;
    // A sleeping body reports exactly zero, whatever small velocity Bullet may still hold for it.
    if (IsSleeping()) return Vector3::zero();
    return FromBt(proxy_->body->getLinearVelocity());
}
void Rigidbody::SetVelocity(Vector3 v) {
    if (!CheckFinite(v, "velocity")) return;
    if (!proxy_) {
        pendingVelocity_ = v;
        return;
    }
    // A kinematic body in the world ignores the call, as its motion comes from its transform and
    // not from velocities.
    if (isKinematic_) return;
    proxy_->body->setLinearVelocity(ToBt(v));
    // Bullet does not move a sleeping body, so a real velocity must wake it. Setting zero does
    // not, so stopping a resting body leaves it asleep.
    if (v.sqrMagnitude() > 0) proxy_->body->activate(true);
}
Vector3 Rigidbody::angularVelocity() const {
    if (!proxy_) return pendingAngularVelocity_;
    if (IsSleeping()) return Vector3::zero();
    return FromBt(proxy_->body->getAngularVelocity());
}
// Linear velocity plus spin times arm. Spinning at (0, 2, 0), a point at (1, 0, 0) from the body's
// position adds (0, 0, -2).
Vector3 Rigidbody::GetPointVelocity(Vector3 worldPoint) const {
    return velocity() + Vector3::Cross(angularVelocity(), worldPoint - position());
}
void Rigidbody::SetAngularVelocity(Vector3 v) {
    if (!CheckFinite(v, "angular velocity")) return;
    // With zero inertia the body must not turn, so any spin asked for becomes zero, in the pending
    // value too.
    if (zeroInertia_) v = Vector3::zero();
    if (!proxy_) {
        pendingAngularVelocity_ = v;
        return;
    }
    if (isKinematic_) return;
    proxy_->body->setAngularVelocity(ToBt(v));
    if (v.sqrMagnitude() > 0) proxy_->body->activate(true);
}

Vector3 Rigidbody::inertiaTensor() const {
    if (zeroInertia_) return Vector3::zero();
    // Without a Bullet body there is no shape to measure, so this is an estimate of a tenth of the
    // mass on each axis: mass 10 gives 1.
    if (!proxy_) return Vector3::one() * (0.4f * mass_ * 0.25f);
    const btVector3 inv = proxy_->body->getInvInertiaDiagLocal();
    // Bullet stores inverses, where 0 means the axis cannot be turned. Such an axis is reported as
    // 0 instead of dividing by zero.
    return {inv.x() > 0 ? 1 / inv.x() : 0, inv.y() > 0 ? 1 / inv.y() : 0, inv.z() > 0 ? 1 / inv.z() : 0};
}
void Rigidbody::SetInertiaTensor(Vector3 tensor) {
    if (!CheckFinite(tensor, "inertia tensor")) return;
    // An all-zero tensor is a switch, not a value: it turns off rotation by torque and angular
    // velocity until a non-zero tensor is set.
    zeroInertia_ = tensor.sqrMagnitude() == 0;
    Changed(*this, proxy_);
    if (proxy_ && !zeroInertia_ && !isKinematic_) {
        // Written after the notification above, so that this tensor is the last one set. The
        // inverse is kept in local axes, so updateInertiaTensor must follow to refresh the
        // world-space one that Bullet uses for torques.
        proxy_->body->setInvInertiaDiagLocal(btVector3(tensor.x > 0 ? 1 / tensor.x : 0, tensor.y > 0 ? 1 / tensor.y : 0,
                                                       tensor.z > 0 ? 1 / tensor.z : 0));
        proxy_->body->updateInertiaTensor();
    }
}

// The common end of all the Add methods, for forces and, with `torque` set, for torques. Kinematic
// bodies ignore both. Force and Acceleration act over the coming step, while Impulse and
// VelocityChange act at once.
void Rigidbody::ApplyForce(Vector3 f, ForceMode mode, bool torque) {
    if (!CheckFinite(f, torque ? "torque" : "force")) return;
    if (isKinematic_) return;
    if (!proxy_) {
        // Out of the world only instant changes can be kept.
        if (mode == ForceMode::VelocityChange) (torque ? pendingAngularVelocity_ : pendingVelocity_) += f;
        // An impulse of 10 on a mass of 5 is kept as a velocity change of 2.
        if (mode == ForceMode::Impulse) (torque ? pendingAngularVelocity_ : pendingVelocity_) += f / mass_;
        return;
    }
    btRigidBody& body = *proxy_->body;
    // Bullet skips sleeping bodies, so the push would have no effect without waking the body
    // first.
    body.activate(true);
    if (!torque) {
        switch (mode) {
        case ForceMode::Force: body.applyCentralForce(ToBt(f)); break;
        // Bullet divides forces by mass, so multiplying by it here makes the result the same for
        // light and heavy bodies.
        case ForceMode::Acceleration: body.applyCentralForce(ToBt(f * mass_)); break;
        case ForceMode::Impulse: body.applyCentralImpulse(ToBt(f)); break;
        case ForceMode::VelocityChange:
            // The apply calls take the linear factor into account themselves; setting the velocity
            // directly does not, so it is applied by hand to keep locked axes still.
            body.setLinearVelocity(body.getLinearVelocity() + ToBt(f) * body.getLinearFactor());
            break;
        }
        return;
    }
    if (zeroInertia_) return;
    const float dt = Time::fixedDeltaTime();
    switch (mode) {
    case ForceMode::Force: body.applyTorque(ToBt(f)); break;
    case ForceMode::Acceleration:
        // Applied directly as one step's worth of spin, which leaves the inertia out of it: 10
        // rad/s² with a step of 0.02 s adds 0.2 rad/s.
        body.setAngularVelocity(body.getAngularVelocity() + ToBt(f * dt) * body.getAngularFactor());
        break;
    case ForceMode::Impulse: body.applyTorqueImpulse(ToBt(f)); break;
    case ForceMode::VelocityChange:
        body.setAngularVelocity(body.getAngularVelocity() + ToBt(f) * body.getAngularFactor());
        break;
    }
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) { ApplyForce(force, mode, false); }
// The force is given in the body's own axes and turned into world axes by its current rotation.
void Rigidbody::AddRelativeForce(Vector3 force, ForceMode mode) {
    ApplyForce(transform().rotation() * force, mode, false);
}
void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) { ApplyForce(torque, mode, true); }
void Rigidbody::AddRelativeTorque(Vector3 torque, ForceMode mode) {
    ApplyForce(transform().rotation() * torque, mode, true);
}

// Splits an off-centre push into a central force and the torque it makes about the body's
// position. A force of (10, 0, 0) applied 1 above it gives a torque of (0, 0, -10).
void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode) {
    if (!CheckFinite(force, "force") || !CheckFinite(position, "force position")) return;
    ApplyForce(force, mode, false);
    if (zeroInertia_) return;
    const Vector3 arm = position - this->position();
    ApplyForce(Vector3::Cross(arm, force), mode, true);
}

void Rigidbody::AddExplosionForce(float force, Vector3 position, float radius, float upwardsModifier, ForceMode mode) {
    if (!std::isfinite(force) || !std::isfinite(radius) || !std::isfinite(upwardsModifier) ||
        !CheckFinite(position, "explosion position")) {
        Log::Warning("Physics: ", gameObject().name(),
                     ": an explosion force with a value that is not a number was refused");
        return;
    }
    // Lowers the blast centre by the modifier, so that bodies beside the blast are also thrown
    // upwards. Distance and falloff are measured from this lowered point.
    const Vector3 center = position - Vector3::up() * upwardsModifier;
    const Vector3 offset = this->position() - center;
    const float distance = offset.magnitude();
    if (radius > 0 && distance > radius) return;
    // Falls off linearly to nothing at the radius: force 100 with radius 10 gives 60 at distance
    // 4. A radius of 0 or less means full force at any distance.
    const float falloff = radius > 0 ? 1 - distance / radius : 1;
    // At the very centre there is no direction to push in, and dividing by the distance would
    // fail, so the body goes straight up.
    const Vector3 dir = distance > 1e-5f ? offset / distance : Vector3::up();
    ApplyForce(dir * (force * falloff), mode, false);
}

// Moves the transform, not the Bullet body, and position() reads the same transform, so the new
// place is visible at once.
void Rigidbody::MovePosition(Vector3 position) {
    if (!CheckFinite(position, "position")) return;
    transform().SetPosition(position);
}
void Rigidbody::MoveRotation(Quaternion rotation) {
    // One sum tests all four parts, since a NaN or an infinity in any of them makes the total
    // non-finite.
    if (!std::isfinite(rotation.x + rotation.y + rotation.z + rotation.w)) {
        Log::Warning("Physics: ", gameObject().name(), ": a rotation that is not a number was refused");
        return;
    }
    transform().SetRotation(rotation.normalized());
}
Vector3 Rigidbody::position() const { return transform().position(); }
Quaternion Rigidbody::rotation() const { return transform().rotation(); }

void Rigidbody::SetSleepThreshold(float threshold) {
    if (!std::isfinite(threshold) || threshold < 0) return;
    sleepThreshold_ = threshold;
    Changed(*this, proxy_);
}
// Bodies out of the world and kinematic ones never count as sleeping, so the velocity getters read
// their stored values.
bool Rigidbody::IsSleeping() const {
    if (!proxy_ || isKinematic_) return false;
    return proxy_->body->getActivationState() == ISLAND_SLEEPING;
}
void Rigidbody::Sleep() {
    if (!proxy_ || isKinematic_) return;
    btRigidBody& body = *proxy_->body;
    // Velocities are cleared before the state changes, so the body does not carry on with its old
    // motion when it wakes.
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.setActivationState(ISLAND_SLEEPING);
}
void Rigidbody::WakeUp() {
    if (proxy_) proxy_->body->activate(true);
}

// Pointers to the fields themselves for the registration below. Writes through them bypass the
// setters and their checks, which is why OnEnable has to check the values again.
struct RigidbodyFields {
    static constexpr auto mass = &Rigidbody::mass_;
    static constexpr auto drag = &Rigidbody::drag_;
    static constexpr auto angularDrag = &Rigidbody::angularDrag_;
    static constexpr auto useGravity = &Rigidbody::useGravity_;
    static constexpr auto isKinematic = &Rigidbody::isKinematic_;
    static constexpr auto detection = &Rigidbody::detection_;
    static constexpr auto constraints = &Rigidbody::constraints_;
    static constexpr auto sleepThreshold = &Rigidbody::sleepThreshold_;
};

NH_REGISTER_ENUM(ForceMode, {"Force", ForceMode::Force}, {"Acceleration", ForceMode::Acceleration},
                 {"Impulse", ForceMode::Impulse}, {"VelocityChange", ForceMode::VelocityChange});
NH_REGISTER_ENUM(CollisionDetectionMode, {"Discrete", CollisionDetectionMode::Discrete},
                 {"Continuous", CollisionDetectionMode::Continuous});
// The values are bit flags, so the combined names are registered beside the single axes.
NH_REGISTER_ENUM(RigidbodyConstraints, {"None", RigidbodyConstraints::None},
                 {"FreezePositionX", RigidbodyConstraints::FreezePositionX},
                 {"FreezePositionY", RigidbodyConstraints::FreezePositionY},
                 {"FreezePositionZ", RigidbodyConstraints::FreezePositionZ},
                 {"FreezeRotationX", RigidbodyConstraints::FreezeRotationX},
                 {"FreezeRotationY", RigidbodyConstraints::FreezeRotationY},
                 {"FreezeRotationZ", RigidbodyConstraints::FreezeRotationZ},
                 {"FreezePosition", RigidbodyConstraints::FreezePosition},
                 {"FreezeRotation", RigidbodyConstraints::FreezeRotation},
                 {"FreezeAll", RigidbodyConstraints::FreezeAll});

// The names given here are separate from the member names: "collisionDetectionMode", for one,
// stands for detection_. Pending velocities and the zero-inertia switch are not registered, being
// run-time state.
NH_REGISTER(Rigidbody, "Rigidbody")
    .Field("mass", RigidbodyFields::mass)
    .Field("drag", RigidbodyFields::drag)
    .Field("angularDrag", RigidbodyFields::angularDrag)
    .Field("useGravity", RigidbodyFields::useGravity)
    .Field("isKinematic", RigidbodyFields::isKinematic)
    .Field("collisionDetectionMode", RigidbodyFields::detection)
    .Field("constraints", RigidbodyFields::constraints)
    .Field("sleepThreshold", RigidbodyFields::sleepThreshold)
    .Op("WakeUp", &Rigidbody::WakeUp)
    .Op("Sleep", &Rigidbody::Sleep);

} // namespace nh
