#pragma once

#include <cstdint>

#include "engine/base/Vector3.h"
#include "engine/nav/NavMesh.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace nh {

namespace detail {
struct NavImpl;
}

class OffMeshLink;

enum class ObstacleAvoidanceType {
    NoObstacleAvoidance,
    LowQualityObstacleAvoidance,
    MedQualityObstacleAvoidance,
    GoodQualityObstacleAvoidance,
    HighQualityObstacleAvoidance,
};

struct OffMeshLinkData {
    bool valid = false;
    Vector3 startPos; // where the agent entered it
    Vector3 endPos;   // the far end
    Ref<OffMeshLink> offMeshLink;
};

// A walker on the world's crowd. Enabling it seats it on the nearest mesh point (so disabling, moving
// and enabling re-seats it); while enabled, a transform moved by other means (root motion, a lift,
// game code) re-seats it on that point before the next crowd step.
class NavMeshAgent : public Component {
public:
    float speed = 3.5f;
    float angularSpeed = 120.0f; // degrees per second
    float acceleration = 8.0f;
    float radius = 0.5f;
    float height = 2.0f;
    float stoppingDistance = 0.0f;
    // Good, not High, by default: High samples half as many velocities again per agent (the crowd was a
    // quarter of a busy frame) for paths and spacing a crossing-crowd test cannot tell apart; Medium
    // already walks a fifth further and arrives later.
    ObstacleAvoidanceType obstacleAvoidanceType = ObstacleAvoidanceType::GoodQualityObstacleAvoidance;
    int avoidancePriority = 50; // 0..99, lower is more important
    bool autoTraverseOffMeshLink = true;
    bool updatePosition = true;
    bool updateRotation = true;
    int areaMask = NavMesh::AllAreas;

    bool isStopped() const { return isStopped_; }
    void SetIsStopped(bool stopped) { isStopped_ = stopped; }

    Vector3 destination() const { return destination_; }
    // False when the agent is not on the mesh or no mesh point lies near `target`.
    bool SetDestination(Vector3 target);
    bool SetPath(const NavMeshPath& path);
    bool CalculatePath(Vector3 target, NavMeshPath& path) const;
    void ResetPath();
    // Places the agent at the nearest mesh point to `position`, dropping its path and any link it is on;
    // with no mesh near `position` nothing changes and the answer is false.
    bool Warp(Vector3 position);

    bool hasPath() const;
    bool pathPending() const;
    NavMeshPathStatus pathStatus() const;
    // Along the path to its end; infinite until a path is known.
    float remainingDistance() const;
    // The area at `maxDistance` ahead along the path; true (with the point) when an area outside
    // `areaMask` cuts the walk short.
    bool SamplePathPosition(int areaMask, float maxDistance, NavMeshHit& hit) const;
    Vector3 desiredVelocity() const;
    Vector3 velocity() const;
    Vector3 nextPosition() const;
    void SetNextPosition(Vector3 position);
    Vector3 steeringTarget() const;
    bool isOnNavMesh() const { return crowdIndex_ >= 0 || onLink_; }

    bool isOnOffMeshLink() const { return onLink_; }
    OffMeshLinkData currentOffMeshLinkData() const { return link_; }
    // Places the agent (and its transform, whatever updatePosition says) at the link's far end now and
    // goes on along its way.
    void CompleteOffMeshLink();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavigationSystem;
    friend struct detail::NavImpl;
    int crowdIndex_ = -1;
    uint32_t seatedMesh_ = 0;
    bool isStopped_ = false;
    bool hasDestination_ = false;
    Vector3 destination_;
    bool onLink_ = false;
    float linkProgress_ = 0;
    OffMeshLinkData link_;
    bool warnedOffMesh_ = false;
    int filterSlot_ = 0;
    // The crowd's corners are this agent's path as of the last crowd step until its path is edited;
    // the remaining distance is kept until either changes.
    bool cornersFresh_ = false;
    mutable bool remainingKnown_ = false;
    mutable float remaining_ = 0;
};

} // namespace nh
