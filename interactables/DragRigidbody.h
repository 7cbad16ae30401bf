#pragma once

#include <cstdint>

#include "engine/base/Vector3.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/time/RoutineHandle.h"

namespace nh {
class Camera;
class GameObject;
class Rigidbody;
class Routine;
class SpringJoint;
class Transform;
} // namespace nh

namespace OrsolinClone {

// The player's pulling of doors and furniture. It sits beside the look-at interaction, which enables it
// while a door to push is aimed at and calls ForceDefaultPhysics on every Action release.
//
// Rules callers rely on:
// - While enabled and Action is held (or the touch grab toggle is on), a grab ray from the camera ties the
//   first free body it hits to a kinematic anchor ("Rigidbody dragger", made once per scene) with a spring
//   joint; the anchor then follows the view ray at the grab distance every frame. Disabling the component
//   during a drag does not end it: the drag ends when the hold ends.
// - A drag ends when Action is let go, the grab toggle turns off, or the body is more than LetGoDistance
//   from the player.
// - The latch (`dragging`) keeps a new drag from starting after one ended while Action is still held
//   down; an Action release (ForceDefaultPhysics) clears it, and so does the end of a hold that was not
//   ended by distance with Action held (touch grabs have no Action release to clear it).
class DragRigidbody : public nh::Component {
public:
    static constexpr float LetGoDistance = 4.0f;
    static constexpr float DoorDrag = 3.0f;
    static constexpr const char* AnchorName = "Rigidbody dragger";

    float interactRange = 5;
    float spring = 100;
    float damper = 5;
    float drag = 10;
    float angularDrag = 5;
    float distance = 0.1f;
    bool attachToCenterOfMass = false;
    uint32_t dragLayers = ~0u;
    nh::Ref<nh::SpringJoint> springJoint;
    nh::Ref<nh::Rigidbody> lastBody;
    nh::Ref<nh::Transform> player;
    float oldDrag = 0;
    float oldAngularDrag = 0;
    bool dragging = false;
    bool isDoor = false;
    nh::Ref<nh::Camera> mainCameraFound;
    nh::Ref<nh::GameObject> obj;

    // Gives the last body back its own drags and clears the latch.
    virtual void ForceDefaultPhysics();
    // Whether a drag is under way (the joint holds a body).
    bool holding() const { return holding_; }

protected:
    void Start() override;
    void Update() override;

private:
    nh::Routine DragObject(float hitDistance);
    nh::Camera* FindCamera();
    bool ActionHeld() const;
    float PlayerDistanceToObject() const;
    void EndHold(float ownDrag, float ownAngularDrag);

    nh::RoutineHandle dragRoutine_;
    bool holding_ = false;
    float holdDrag_ = 0, holdAngularDrag_ = 0.05f; // the held body's own drags, given back if the hold is cut off
};

} // namespace OrsolinClone
