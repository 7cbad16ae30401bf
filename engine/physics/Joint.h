#pragma once

#include "engine/base/Vector3.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace nh {

class Rigidbody;
namespace detail {
struct JointProxy;
class BulletWorld;
} // namespace detail

// A joint ties the body on its own object to `connectedBody` (or to the world when there is none).
// Anchors are in the local frames of the two bodies. Destroying or disabling the joint removes it.
class Joint : public Component {
public:
    ~Joint() override;

    Rigidbody* connectedBody() const { return connectedBody_.Get(); }
    void SetConnectedBody(Rigidbody* body);
    Vector3 anchor() const { return anchor_; }
    void SetAnchor(Vector3 anchor);
    Vector3 connectedAnchor() const { return connectedAnchor_; }
    void SetConnectedAnchor(Vector3 anchor);
    // When set, the connected anchor follows the anchor at the moment of connection.
    bool autoConfigureConnectedAnchor = true;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Changed();

    detail::JointProxy* proxy_ = nullptr;

private:
    friend class detail::BulletWorld;
    friend struct JointFields;
    Ref<Rigidbody> connectedBody_;
    Vector3 anchor_;
    Vector3 connectedAnchor_;
};

// Pulls the anchors together with a spring once they are further apart than maxDistance (and apart
// once closer than minDistance).
class SpringJoint : public Joint {
public:
    float spring = 10;
    float damper = 0.2f;
    float minDistance = 0;
    float maxDistance = 0;
};

struct JointLimits {
    float min = 0; // degrees
    float max = 0;
};
struct JointMotor {
    float targetVelocity = 0; // degrees per second
    float force = 0;
};
struct JointSpring {
    float spring = 0;
    float damper = 0;
    float targetPosition = 0; // degrees
};

// Rotation about one axis (local to the body) through the anchor.
class HingeJoint : public Joint {
public:
    Vector3 axis() const { return axis_; }
    void SetAxis(Vector3 axis);
    bool useLimits = false;
    JointLimits limits;
    bool useMotor = false;
    JointMotor motor;
    bool useSpring = false;
    JointSpring spring;
    // Degrees from the pose at connection.
    float angle() const;
    void SetLimits(JointLimits value) {
        limits = value;
        Changed();
    }
    void SetUseLimits(bool use) {
        useLimits = use;
        Changed();
    }

private:
    friend struct JointFields;
    Vector3 axis_ = Vector3::right();
};

// Holds the two bodies in the pose they had when connected.
class FixedJoint : public Joint {};

// A ball joint with limits, as a limb hangs from its parent: from the pose at connection the body may
// twist about `axis` (local to the body) by up to twistLimit degrees either way, and swing the axis
// away from where it pointed by up to swing1Limit degrees about `swingAxis` and swing2Limit degrees
// about the axis perpendicular to both. Limits are read when the joint connects.
class CharacterJoint : public Joint {
public:
    Vector3 axis = Vector3::right();
    Vector3 swingAxis = Vector3::up();
    float twistLimit = 20;
    float swing1Limit = 45;
    float swing2Limit = 45;
};

} // namespace nh
