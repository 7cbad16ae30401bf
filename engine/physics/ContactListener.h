#pragma once

#include "engine/physics/PhysicsTypes.h"

namespace nh {

class Collider2D;

// Mix-in for components that want trigger and contact callbacks: inherit it next to Component.
// The physics world calls it on the components of a collider's object and, when the collider belongs
// to a rigid body on another object, on the components of the body's object. Callbacks come after
// each fixed step in a stable order (exits on disable, deactivation or destroy come at once); a
// callback may disable or destroy anything. A contact whose sides all rest (bodies asleep, or static)
// reports no collision stay until one of them wakes; it still exits when they part.
class ContactListener {
public:
    virtual ~ContactListener() = default;

    virtual void OnTriggerEnter(Collider& other) {}
    virtual void OnTriggerStay(Collider& other) {}
    virtual void OnTriggerExit(Collider& other) {}
    virtual void OnCollisionEnter(const Collision& collision) {}
    virtual void OnCollisionStay(const Collision& collision) {}
    virtual void OnCollisionExit(const Collision& collision) {}

    virtual void OnTriggerEnter2D(Collider2D& other) {}
    virtual void OnTriggerStay2D(Collider2D& other) {}
    virtual void OnTriggerExit2D(Collider2D& other) {}
};

} // namespace nh
