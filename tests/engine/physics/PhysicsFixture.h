/*
 * Gives the physics tests their common tools: named boxes with or without a trigger flag, bodies,
 * a recorder of contacts and a way to run a number of frames. Box makes the object, Trigger builds
 * on it, and Body and Recorder then add to the object of a collider already made. The references
 * returned are to components on those objects, so they must not outlive them.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/object/Transform.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ContactListener.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {

// Writes every contact callback as "kind other" lines.
class ContactRecorder : public Component, public ContactListener {
public:
    // In order of arrival, for example "trigger-enter Wall" when the other object is named Wall.
    std::vector<std::string> events;
    // Optional. Runs inside the callback, after the line has been added, so a handler already
    // finds its own event in the list.
    std::function<void(const std::string&, Collider&)> onEvent;

    void OnTriggerEnter(Collider& other) override { Add("trigger-enter", other); }
    void OnTriggerStay(Collider& other) override { Add("trigger-stay", other); }
    void OnTriggerExit(Collider& other) override { Add("trigger-exit", other); }
    void OnCollisionEnter(const Collision& c) override {
        Add("collision-enter", *c.collider);
        // Set after Add, so an onEvent handler for this enter still sees the collision before it.
        // Stay and exit leave it alone.
        lastCollision = c;
    }
    void OnCollisionStay(const Collision& c) override { Add("collision-stay", *c.collider); }
    void OnCollisionExit(const Collision& c) override { Add("collision-exit", *c.collider); }
    int Count(const std::string& line) const { return int(std::count(events.begin(), events.end(), line)); }
    Collision lastCollision;

private:
    void Add(const std::string& kind, Collider& other) {
        events.push_back(kind + " " + other.gameObject().name());
        if (onEvent) onEvent(kind, other);
    }
};

class PhysicsFixture : public WorldFixture {
protected:
    // Tests work out distances from this value, so changing it moves their expected positions.
    static constexpr float Dt = 0.035f; // one fixed step per frame

    BoxCollider& Box(const std::string& name, Vector3 position, Vector3 size = Vector3::one()) {
        GameObject& go = Make(name);
        go.transform().SetPosition(position);
        auto& box = go.AddComponent<BoxCollider>();
        box.SetSize(size);
        return box;
    }
    BoxCollider& Trigger(const std::string& name, Vector3 position, Vector3 size = Vector3::one()) {
        auto& box = Box(name, position, size);
        box.SetIsTrigger(true);
        return box;
    }
    // The body goes on the collider's own object, so the two move as one. It is dynamic unless
    // asked otherwise.
    Rigidbody& Body(Collider& collider, bool kinematic = false) {
        auto& rb = collider.gameObject().AddComponent<Rigidbody>();
        rb.SetIsKinematic(kinematic);
        return rb;
    }
    // Adds a new recorder on each call, so keep the reference instead of calling again to read the
    // events.
    ContactRecorder& Recorder(Collider& c) { return c.gameObject().AddComponent<ContactRecorder>(); }
    void Steps(int n) { StepFrames(n, Dt); }
};

} // namespace nh::test
