/*
 * Links joint components to the Bullet world. BuildJoints fills a joint's proxy once the bodies it
 * needs are in the world, and ApplyJointForces then works on built joints with the length of the
 * step. Hinges, character joints and fixed joints become Bullet constraints placed from the
 * bodies' current poses; springs have no constraint and act through forces computed here.
 * DestroyJoint returns a proxy to the unbuilt state, so a later BuildJoints can build it again.
 */
#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/object/World.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/ContactListener.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/Backend2D.h"
#include "engine/physics/internal/BulletWorld.h"

namespace nh::detail {

// The world holds a plain pointer to the constraint, so it is removed there before the proxy frees
// it.
void BulletWorld::DestroyJoint(JointProxy& jp) {
    if (jp.constraint) dynamics_->removeConstraint(jp.constraint.get());
    jp.constraint.reset();
    jp.built = false;
    jp.a = jp.b = nullptr;
}

// Can be called repeatedly: built joints are passed over, and a joint whose own or connected body
// is not in the world yet stays unbuilt for a later call.
void BulletWorld::BuildJoints() {
    for (auto& [joint, jp] : JointsInOrder()) {
        if (jp->built) continue;
        Rigidbody* own = joint->GetComponent<Rigidbody>();
        if (!own || !own->proxy_ || !own->proxy_->inWorld) continue;
        Rigidbody* other = joint->connectedBody();
        if (other && (!other->proxy_ || !other->proxy_->inWorld)) continue;
        jp->a = own->proxy_;
        jp->b = other ? other->proxy_ : nullptr;
        // With a connected body the anchor is stored in that body's space, without one as a world
        // point. For an unrotated, unscaled body at (10,0,0), a world anchor of (12,0,0) is stored
        // as (2,0,0).
        if (joint->autoConfigureConnectedAnchor) {
            const Vector3 worldAnchor = own->transform().TransformPoint(joint->anchor());
            joint->connectedAnchor_ = other ? other->transform().InverseTransformPoint(worldAnchor) : worldAnchor;
        }
        btRigidBody& bodyA = *jp->a->body;
        // Without a connected body, Bullet's shared fixed body takes side B. Its pose is taken as
        // identity, so side B's pivots and frames are plain world coordinates.
        btRigidBody& bodyB = jp->b ? *jp->b->body : btTypedConstraint::getFixedBody();
        const btTransform poseA = bodyA.getWorldTransform();
        const btTransform poseB = jp->b ? bodyB.getWorldTransform() : btTransform::getIdentity();
        if (auto* hinge = dynamic_cast<HingeJoint*>(joint)) {
            const btVector3 pivotA = ToBt(joint->anchor());
            const btVector3 axisA = ToBt(hinge->axis().normalized());
            const btVector3 worldPivot = poseA * pivotA;
            const btVector3 worldAxis = poseA.getBasis() * axisA;
            // Side B's pivot and axis are derived from where body A stands now, so the hinge
            // starts with no error to correct. The transposed basis serves as the inverse of a
            // pure rotation.
            const btVector3 pivotB = poseB.inverse() * worldPivot;
            const btVector3 axisB = poseB.getBasis().transpose() * worldAxis;
            auto c = std::make_unique<btHingeConstraint>(bodyA, bodyB, pivotA, pivotB, axisA, axisB);
            jp->constraint = std::move(c);
        } else if (auto* limb = dynamic_cast<CharacterJoint*>(joint)) {
            // Bullet twists about the frame's x axis and swings about its z (span 1) and y (span 2).
            Vector3 twist = limb->axis.normalized();
            // Removes the part of the swing axis that lies along the twist, leaving the two
            // perpendicular: twist (1,0,0) with swing (1,1,0) gives (0,1,0).
            Vector3 swing = limb->swingAxis - twist * Vector3::Dot(limb->swingAxis, twist);
            // A swing axis parallel to the twist leaves almost nothing to normalize, so a
            // perpendicular is made from up, or from right when the twist itself runs along up.
            if (swing.sqrMagnitude() < 1e-8f)
                swing = Vector3::Cross(twist, Vector3::up()).sqrMagnitude() > 1e-8f
                            ? Vector3::Cross(twist, Vector3::up())
                            : Vector3::Cross(twist, Vector3::right());
            swing = swing.normalized();
            const Vector3 third = Vector3::Cross(twist, swing);
            btMatrix3x3 basis(twist.x, third.x, swing.x, twist.y, third.y, swing.y, twist.z, third.z, swing.z);
            btTransform frameA(basis, ToBt(joint->anchor()));
            btTransform frameB = poseB.inverse() * poseA * frameA;
            auto c = std::make_unique<btConeTwistConstraint>(bodyA, bodyB, frameA, frameB);
            c->setLimit(limb->swing1Limit * Mathf::Deg2Rad, limb->swing2Limit * Mathf::Deg2Rad,
                        limb->twistLimit * Mathf::Deg2Rad);
            jp->constraint = std::move(c);
        } else if (dynamic_cast<FixedJoint*>(joint)) {
            btTransform frameA = btTransform::getIdentity();
            // The relative pose at build time becomes the pose the joint holds.
            btTransform frameB = poseB.inverse() * poseA;
            jp->constraint = std::make_unique<btFixedConstraint>(bodyA, bodyB, frameA, frameB);
        }
        // The second argument turns off collisions between the two linked bodies. A spring arrives
        // here without a constraint and is still marked built, which is what lets ApplyJointForces
        // handle it.
        if (jp->constraint) dynamics_->addConstraint(jp->constraint.get(), true);
        jp->built = true;
    }
}

void BulletWorld::ApplyJointForces(float dt) {
    for (auto& [joint, jp] : JointsInOrder()) {
        if (!jp->built || !jp->a) continue;
        Rigidbody* own = jp->a->rigidbody;
        Rigidbody* other = jp->b ? jp->b->rigidbody : nullptr;
        if (auto* spring = dynamic_cast<SpringJoint*>(joint)) {
            const Vector3 pa = own->transform().TransformPoint(joint->anchor());
            const Vector3 pb =
                other ? other->transform().TransformPoint(joint->connectedAnchor()) : joint->connectedAnchor();
            const Vector3 d = pb - pa;
            const float len = d.magnitude();
            // Anchors at the same point give no direction to push along, and the division below
            // would fail.
            if (len < 1e-6f) continue;
            const Vector3 dir = d / len;
            float stretch = 0;
            // Between the two distances stretch stays 0 and the damper alone acts. With limits 1
            // and 3, a length of 5 gives 2 and a length of 0.5 gives -0.5.
            if (len > spring->maxDistance)
                stretch = len - spring->maxDistance;
            else if (len < spring->minDistance)
                stretch = len - spring->minDistance;
            // Bullet expects the point as an offset from the centre of mass in world axes, hence
            // the subtraction.
            auto pointVelocity = [](btRigidBody& body, Vector3 p) {
                return FromBt(body.getVelocityInLocalPoint(ToBt(p) - body.getCenterOfMassPosition()));
            };
            const Vector3 va = pointVelocity(*jp->a->body, pa);
            const Vector3 vb = jp->b ? pointVelocity(*jp->b->body, pb) : Vector3::zero();
            // Positive values pull the anchors together. Spring 10, stretch 2, damper 1 and a
            // separating speed of 3 give 10*2 + 1*3 = 23.
            const float magnitude = spring->spring * stretch + spring->damper * Vector3::Dot(vb - va, dir);
            const Vector3 force = dir * magnitude;
            if (!Finite(force)) continue;
            if (!own->isKinematic()) {
                // Bullet does not integrate a sleeping body, so it is woken before the force is
                // added.
                jp->a->body->activate(true);
                jp->a->body->applyForce(ToBt(force), ToBt(pa) - jp->a->body->getCenterOfMassPosition());
            }
            if (jp->b && !other->isKinematic()) {
                jp->b->body->activate(true);
                jp->b->body->applyForce(ToBt(-force), ToBt(pb) - jp->b->body->getCenterOfMassPosition());
            }
        } else if (auto* hinge = dynamic_cast<HingeJoint*>(joint)) {
            auto* c = static_cast<btHingeConstraint*>(jp->constraint.get());
            if (!c) continue;
            if (hinge->useLimits)
                c->setLimit(hinge->limits.min * Mathf::Deg2Rad, hinge->limits.max * Mathf::Deg2Rad);
            else
                c->setLimit(1, -1);
            // Bullet takes the motor's strength as the largest impulse per step, so the force is
            // multiplied by dt: 100 over 0.02 s gives 2.
            c->enableAngularMotor(hinge->useMotor, hinge->motor.targetVelocity * Mathf::Deg2Rad,
                                  hinge->motor.force * dt);
            if (hinge->useSpring) {
                const btVector3 axis = jp->a->body->getWorldTransform().getBasis() * ToBt(hinge->axis().normalized());
                const float angle = c->getHingeAngle();
                btVector3 relative = jp->a->body->getAngularVelocity();
                if (jp->b) relative -= jp->b->body->getAngularVelocity();
                // Pulls towards the target angle and brakes the relative spin about the axis.
                // Spring 10, target 30 degrees (about 0.52 rad), angle 0 and no spin give a torque
                // of about 5.2; body B gets the opposite.
                const float torque = hinge->spring.spring * (hinge->spring.targetPosition * Mathf::Deg2Rad - angle) -
                                     hinge->spring.damper * relative.dot(axis);
                if (!own->isKinematic()) jp->a->body->applyTorque(axis * torque);
                if (jp->b && !other->isKinematic()) jp->b->body->applyTorque(axis * -torque);
                jp->a->body->activate(true);
            }
            if (hinge->useMotor) jp->a->body->activate(true);
        }
    }
}

} // namespace nh::detail
