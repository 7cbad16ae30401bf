#pragma once

#include <vector>

#include "engine/base/Vector3.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/physics/ContactListener.h"

namespace nh {
class AudioSource;
class Collider;
class NavMeshAgent;
class Routine;
class Transform;
} // namespace nh

enum class ElevatorState { Stationary = 0, Moving = 1 };

// The lift's platform. It moves a fixed distance per frame to the stop its graph names, carrying what
// stands on it: bodies ride the moving platform, and the navigation agents inside its trigger volume
// are dragged along (each once per frame, however many of its colliders are inside). The lift's
// graph drives it through ActivateElevator, CheckIfMoving, DoneMoving, FinishedMoving and
// CheckIfUseable.
class ElevatorMover : public nh::Component, public nh::ContactListener {
public:
    ElevatorState state = ElevatorState::Stationary;
    float MoveSpeed = 0.01f; // metres per frame, whatever the frame time
    // For the lift's graph; this component does not read them.
    nh::Ref<nh::Transform> elevatorDoor, topDoor, bottomDoor;
    nh::Ref<nh::Transform> ElevatorInside; // a trip's distance is measured from here (the platform when empty)
    nh::Ref<nh::AudioSource> moveSFX, startSFX, endSFX, alarmSFX;
    // Where agents on board are sent when a trip starts (the platform when empty). The world has one
    // navigation mesh, so the platform's surface is a point on board rather than a mesh of its own.
    nh::Ref<nh::Transform> surface;
    nh::Vector3 previousTarget, currentTarget;
    // One entry per collider inside the volume, in order of entry.
    std::vector<nh::Ref<nh::NavMeshAgent>> AgentsOnPlatform;
    nh::Vector3 destination;
    bool reachedEnd = false;

    // Starts a trip to `newTarget`; a trip under way stops where it is.
    void ActivateElevator(nh::Ref<nh::Transform> newTarget);
    bool CheckIfMoving() const { return state == ElevatorState::Moving; }
    bool DoneMoving() const { return reachedEnd; }
    void FinishedMoving() { reachedEnd = false; }
    // Standing still exactly at the point.
    bool CheckIfUseable(const nh::Transform* useablePt) const;

    // The enabled agents on board, each once, in order of first entry.
    std::vector<nh::NavMeshAgent*> RidingAgents() const;

    void OnTriggerEnter(nh::Collider& other) override;
    void OnTriggerExit(nh::Collider& other) override;

private:
    static nh::Routine MovePlatform(ElevatorMover* self, nh::Ref<nh::Transform> target);
};
