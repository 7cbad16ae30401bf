#pragma once

#include "engine/base/Quaternion.h"
#include "engine/base/Vector3.h"
#include "engine/object/Component.h"
#include "engine/physics/PhysicsTypes.h"

namespace nh {

namespace detail {
struct BodyProxy;
class BulletWorld;
} // namespace detail

// A simulated body made of the colliders on its object and its children (those without a body of
// their own). Its frame is its object's transform; writing that transform teleports the body.
class Rigidbody : public Component {
public:
    ~Rigidbody() override;

    float mass() const { return mass_; }
    void SetMass(float mass);
    float drag() const { return drag_; }
    void SetDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool use);
    // Kinematic bodies are moved by their transform and push dynamic ones; forces do nothing.
    bool isKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool kinematic);
    CollisionDetectionMode collisionDetectionMode() const { return detection_; }
    void SetCollisionDetectionMode(CollisionDetectionMode mode);
    RigidbodyConstraints constraints() const { return constraints_; }
    void SetConstraints(RigidbodyConstraints constraints);
    bool freezeRotation() const { return Has(constraints_, RigidbodyConstraints::FreezeRotation); }
    void SetFreezeRotation(bool freeze);

    // Exactly zero while asleep.
    Vector3 velocity() const;
    void SetVelocity(Vector3 velocity);
    Vector3 angularVelocity() const; // radians per second
    void SetAngularVelocity(Vector3 velocity);
    // The velocity of a world point moving with the body (its linear velocity plus its spin about the
    // body's origin): the speed of a door's leaf, whose origin sits on the hinge and never moves.
    Vector3 GetPointVelocity(Vector3 worldPoint) const;

    // A zero tensor stops all rotation from then on; any other value restores normal rotation.
    Vector3 inertiaTensor() const;
    void SetInertiaTensor(Vector3 tensor);

    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode = ForceMode::Force);
    // Pushes away from `position`, weaker with distance (zero at `radius`); upwardsModifier lowers the
    // apparent centre to lift the body.
    void AddExplosionForce(float force, Vector3 position, float radius, float upwardsModifier = 0,
                           ForceMode mode = ForceMode::Force);

    void MovePosition(Vector3 position);
    void MoveRotation(Quaternion rotation);
    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 worldCenterOfMass() const { return position(); }

    // Sleep: a body resting below the threshold (mass-normalised kinetic energy) for a moment stops.
    float sleepThreshold() const { return sleepThreshold_; }
    void SetSleepThreshold(float threshold);
    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class detail::BulletWorld;
    friend struct RigidbodyFields;
    bool CheckFinite(Vector3 v, const char* what) const;
    void ApplyForce(Vector3 force, ForceMode mode, bool torque);

    detail::BodyProxy* proxy_ = nullptr;
    float mass_ = 1;
    float drag_ = 0;
    float angularDrag_ = 0.05f;
    float sleepThreshold_ = 0.005f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    bool zeroInertia_ = false;
    CollisionDetectionMode detection_ = CollisionDetectionMode::Discrete;
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
    // Kept while the body is not in a world (disabled), handed over when it enters one.
    Vector3 pendingVelocity_;
    Vector3 pendingAngularVelocity_;
};

} // namespace nh
