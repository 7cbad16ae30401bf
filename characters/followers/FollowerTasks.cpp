/*
 * Provides two graph tasks built around the player's followers. FollowerWarp runs two routines
 * that share the WarpPt marker: Trail keeps dropping it where the player is, and Watch moves the
 * captive to it once WarpDue agrees. Both routines run until StopRoutines ends them. PickObjective
 * finishes at once, after writing its target into `objective`.
 */
#include "characters/followers/FollowerTasks.h"

#include <string>

#include "characters/followers/FollowerSystem.h"
#include "characters/victims/VictimBindData.h"
#include "core/tables/Tags.h"
#include "engine/graph/GraphOwner.h"
#include "engine/graph/TaskRegistry.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/object/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/time/Routine.h"

// With the defaults, a captive 12 m away, a marker 2 m from the player and 70 degrees off the view
// is due; at exactly 60 degrees it is not. The marker's angle is measured from the centre of the
// view, where the upper edge lies at only half the field of view, 30 degrees, so comparing with
// the full value leaves a margin for the wider sides.
bool FollowerWarpDue(const FollowerWarpCheck& check) {
    return check.inUse && check.victimToPlayer > check.tooFarDist &&
           check.markerToPlayer > GraphTasks::FollowerWarp::MarkerClearance &&
           check.markerViewAngle > check.cameraFov && check.meshNearMarker;
}

namespace GraphTasks {

void FollowerWarp::OnExecute() {
    // Running the task again must not leave an earlier pair of routines working beside the new
    // one.
    StopRoutines();
    nh::GameObject* player = nh::GameObject::FindWithTag(Tags::Player);
    // Without a player the routines still run but do nothing: Trail skips the move and WarpDue
    // returns false.
    player_ = player ? &player->transform() : nullptr;
    navAgent_ = agent()->GetComponent<nh::NavMeshAgent>();
    // The created marker is stored in WarpPt, so a later run finds it there and makes no second
    // one.
    if (!WarpPt.value()) {
        nh::GameObject& marker = nh::GameObject::Create(agent()->gameObject().name() + "_WarpPt");
        WarpPt.Set(nh::Ref<nh::Transform>(&marker.transform()));
    }
    trail_ = StartRoutine(Trail(this));
    watch_ = StartRoutine(Watch(this));
}

void FollowerWarp::OnStop(bool) { StopRoutines(); }

void FollowerWarp::StopRoutines() {
    if (nh::GraphOwner* o = owner()) {
        if (trail_) o->StopRoutine(trail_);
        if (watch_) o->StopRoutine(watch_);
    }
    // The handles are cleared even when there is no owner left to stop them on.
    trail_ = watch_ = {};
}

nh::Routine FollowerWarp::Trail(FollowerWarp* task) {
    while (true) {
        // The marker is placed first and the wait follows, so it lags by up to updateRate seconds.
        // At 1 second, a player moving at 2 m/s gets up to 2 m ahead, past the 1.5 m clearance;
        // once the player stands still the marker catches up and no warp is due.
        nh::Transform* marker = task->WarpPt.value().Get();
        if (const nh::Transform* player = task->player_.Get(); marker && player)
            marker->SetPositionAndRotation(player->position(), player->rotation());
        co_await nh::WaitSeconds(task->updateRate.value());
    }
}

// Gathers the live values for FollowerWarpDue. `onMesh` is written only when the result is true.
bool FollowerWarp::WarpDue(nh::Vector3& onMesh) const {
    const nh::Transform* player = player_.Get();
    const nh::Transform* marker = WarpPt.value().Get();
    const nh::Camera* camera = nh::Camera::main();
    if (!player || !marker || !camera) return false;
    FollowerWarpCheck check;
    check.inUse = inUse.value();
    check.tooFarDist = tooFarDist.value();
    check.victimToPlayer = nh::Vector3::Distance(agent()->position(), player->position());
    check.markerToPlayer = nh::Vector3::Distance(marker->position(), player->position());
    const nh::Transform& eye = camera->transform();
    check.markerViewAngle = nh::Vector3::Angle(eye.forward(), marker->position() - eye.position());
    check.cameraFov = camera->fieldOfView;
    // The cheap tests first: the mesh query only when the rest would warp.
    check.meshNearMarker = true;
    if (!FollowerWarpDue(check)) return false;
    nh::NavMeshHit hit;
    // The marker copies the player's position, which need not lie on the mesh, so the nearest mesh
    // point within MeshReach is used instead.
    if (!nh::NavMesh::SamplePosition(marker->position(), hit, MeshReach, nh::NavMesh::AllAreas)) return false;
    onMesh = hit.position;
    return true;
}

nh::Routine FollowerWarp::Watch(FollowerWarp* task) {
    while (true) {
        co_await nh::WaitSeconds(CheckInterval);
        nh::Vector3 onMesh;
        if (!task->WarpDue(onMesh)) continue;
        nh::Transform* marker = task->WarpPt.value().Get();
        // Needs no null test: WarpDue has just returned true, which requires a marker, and nothing
        // is awaited in between.
        marker->SetPosition(onMesh);
        // The agent is off while the transform is moved, so that it does not hold the captive to
        // its old place; turning it on again places it on the mesh at the new one.
        if (nh::NavMeshAgent* nav = task->navAgent_.Get()) nav->SetEnabled(false);
        co_await nh::NextFrame();
        // Looked up again after the awaited frame, since the captive or the marker may be gone by
        // then.
        if (nh::Transform* victim = task->agent(); victim && task->WarpPt.value())
            victim->SetPositionAndRotation(task->WarpPt.value()->position(), task->WarpPt.value()->rotation());
        if (nh::NavMeshAgent* nav = task->navAgent_.Get()) nav->SetEnabled(true);
    }
}

void PickObjective::OnExecute() {
    nh::Transform* chosen = nullptr;
    if (FollowerSystem* followers = playerFollowerSystem.value().Get()) {
        // The list is in order of joining, so this is the longest-standing follower that still
        // exists.
        for (const nh::Ref<VictimBindData>& v : followers->FollowingVictims())
            if (v) {
                chosen = &v->transform();
                break;
            }
        if (!chosen) chosen = &followers->transform();
    }
    // With no follower system the objective is set to an empty reference, and the action still
    // succeeds.
    objective.Set(nh::Ref<nh::Transform>(chosen));
    EndAction(true);
}

NH_REGISTER_TASKS(Followers) {
    using nh::VarKind;
    using nh::VarType;
    // Shared by WarpPt and `objective`, which both hold a Transform.
    const VarType transform{VarKind::Component, VarKind::None, "Transform"};
    nh::TaskRegistry::Action<FollowerWarp>("FollowerWarp")
        .Param("inUse", &FollowerWarp::inUse)
        .Param("tooFarDist", &FollowerWarp::tooFarDist)
        .Param("updateRate", &FollowerWarp::updateRate)
        .Param("WarpPt", &FollowerWarp::WarpPt, transform);
    nh::TaskRegistry::Action<PickObjective>("PickObjective")
        .Param("playerFollowerSystem", &PickObjective::playerFollowerSystem,
               VarType{VarKind::Component, VarKind::None, "FollowerSystem"})
        .Param("objective", &PickObjective::objective, transform);
}

} // namespace GraphTasks
