#pragma once

#include "engine/graph/Param.h"
#include "engine/graph/Task.h"
#include "engine/object/Ref.h"
#include "engine/object/Transform.h"
#include "engine/time/RoutineHandle.h"

namespace nh {
class NavMeshAgent;
class Routine;
} // namespace nh

class FollowerSystem;

// What the watch of a follower's warp weighs, every half second.
struct FollowerWarpCheck {
    bool inUse = false;
    float victimToPlayer = 0; // straight distance
    float tooFarDist = 10;
    float markerToPlayer = 0;  // the trailing marker's distance from the player
    float markerViewAngle = 0; // degrees between the camera's forward and the way to the marker
    float cameraFov = 60;      // the camera's vertical field of view, degrees
    bool meshNearMarker = false;
};

// A follower is warped when it is in use, farther than tooFarDist, and its marker is more than 1.5 m from
// the player, out of the camera's view and within 5 m of the navigation mesh.
bool FollowerWarpDue(const FollowerWarpCheck& check);

namespace GraphTasks {

// Brings a follower left far behind to a point just behind the player that the camera does not see. One
// routine trails WarpPt after the player, updating it every updateRate seconds; another checks every half
// second whether to warp. The task runs until the graph leaves it; with WarpPt unbound it makes its own
// marker, outside the captive so that it does not move with it.
class FollowerWarp : public nh::ActionTaskOf<nh::Transform> {
public:
    static constexpr float MarkerClearance = 1.5f;
    static constexpr float MeshReach = 5.0f;
    static constexpr float CheckInterval = 0.5f;

    nh::Param<bool> inUse;
    nh::Param<float> tooFarDist{10.0f};
    nh::Param<float> updateRate{1.0f};
    nh::Param<nh::Ref<nh::Transform>> WarpPt;

protected:
    void OnExecute() override;
    void OnStop(bool interrupted) override;

private:
    static nh::Routine Trail(FollowerWarp* task);
    static nh::Routine Watch(FollowerWarp* task);
    // The mesh point to warp to, when a warp is due now.
    bool WarpDue(nh::Vector3& onMesh) const;
    void StopRoutines();

    nh::Ref<nh::Transform> player_;
    nh::Ref<nh::NavMeshAgent> navAgent_;
    nh::RoutineHandle trail_;
    nh::RoutineHandle watch_;
};

// Names what the killer should go after among the player's party: the first follower, else the player.
class PickObjective : public nh::ActionTask {
public:
    nh::Param<nh::Ref<FollowerSystem>> playerFollowerSystem;
    nh::Param<nh::Ref<nh::Transform>> objective;

protected:
    void OnExecute() override;
};

} // namespace GraphTasks
