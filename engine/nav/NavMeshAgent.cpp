/*
 * Connects an agent component to its entry in the Detour crowd of the current world. Requests such
 * as SetDestination, SetPath and Warp write to the crowd through NavImpl, and the queries read the
 * matching dtCrowdAgent back. crowdIndex_ is the key to that entry: while it is negative, or no
 * crowd exists, the accessors fall back to the transform, a zero vector or a plain refusal.
 * onLink_ marks the separate state of crossing an off-mesh link, which several queries answer for
 * before they look at the crowd.
 */
#include "engine/nav/NavMeshAgent.h"

#include <algorithm>

#include "engine/base/Mathf.h"
#include "engine/nav/OffMeshLink.h"
#include "engine/nav/internal/NavImpl.h"
#include "engine/object/Transform.h"
#include "engine/reflect/TypeRegistry.h"

namespace nh {

using namespace detail;

namespace {
NavImpl& Nav() { return NavImpl::Of(World::Current()); }
} // namespace

void NavMeshAgent::OnEnable() {
    avoidancePriority = std::clamp(avoidancePriority, 0, 99);
    NavigationSystem::Of(World::Current()).AddAgent(*this);
}

void NavMeshAgent::OnDisable() { NavigationSystem::Of(World::Current()).RemoveAgent(*this); }

bool NavMeshAgent::SetDestination(Vector3 target) {
    NavImpl& m = Nav();
    // An agent on a link can lack a crowd entry and still accept a new destination; without either
    // state the request is refused.
    if (crowdIndex_ < 0 && !onLink_) return false;
    Vector3 onMesh;
    const dtPolyRef ref = m.Nearest(target, m.PlacementExtents(), m.Filter(areaMask), onMesh);
    if (!ref) return false;
    // The point asked for is kept as given, while the crowd receives the snapped point and its
    // polygon.
    destination_ = target;
    hasDestination_ = true;
    m.RequestDestination(*this, ref, onMesh);
    return true;
}

bool NavMeshAgent::CalculatePath(Vector3 target, NavMeshPath& path) const {
    return NavMesh::CalculatePath(nextPosition(), target, areaMask, path);
}

bool NavMeshAgent::SetPath(const NavMeshPath& path) {
    NavImpl& m = Nav();
    if (crowdIndex_ < 0 || !m.crowd || path.status_ == NavMeshPathStatus::PathInvalid || path.polygons_.empty())
        return false;
    // A matching version is not enough by itself: carving and links rebuild tiles without raising
    // it, so each polygon reference is checked below as well.
    if (path.meshVersion_ != m.version) return false; // planned on a mesh that is gone
    dtCrowdAgent* ag = m.crowd->getEditableAgent(crowdIndex_);
    std::vector<dtPolyRef> polys(path.polygons_.begin(), path.polygons_.end());
    for (dtPolyRef ref : polys)
        if (!m.mesh->isValidPolyRef(ref)) return false;
    destination_ = path.end_;
    hasDestination_ = true;
    // A corridor has to begin at the polygon the agent stands on. If the agent has moved off the
    // path's first polygon, a fresh search to the same end replaces the stored route.
    if (polys.front() != ag->corridor.getFirstPoly()) {
        m.RequestDestination(*this);
        return true;
    }
    NavImpl::PathEdited(*this);
    // These fields put the agent in the state a finished search would leave: corridor loaded,
    // target valid, no replan wanted and no queued request. The crowd then follows the given
    // polygons without searching again.
    ag->corridor.setCorridor(F(path.end_), polys.data(), int(polys.size()));
    ag->targetRef = polys.back();
    dtVcopy(ag->targetPos, F(path.end_));
    ag->targetState = DT_CROWDAGENT_TARGET_VALID;
    ag->targetReplan = false;
    ag->targetPathqRef = DT_PATHQ_INVALID;
    ag->partial = path.status_ == NavMeshPathStatus::PathPartial;
    return true;
}

void NavMeshAgent::ResetPath() {
    // Cleared before the crowd check, so an agent without a seat also loses its destination.
    hasDestination_ = false;
    NavImpl& m = Nav();
    NavImpl::PathEdited(*this);
    if (crowdIndex_ >= 0 && m.crowd) m.crowd->resetMoveTarget(crowdIndex_);
}

bool NavMeshAgent::Warp(Vector3 position) {
    NavImpl& m = Nav();
    if (!isActiveAndEnabled()) return false;
    Vector3 onMesh;
    // This lookup only tests that mesh is near. It runs before any field is changed, so a refusal
    // leaves path and link intact; Seat gets the original position.
    if (!m.Nearest(position, m.PlacementExtents(), m.Filter(areaMask), onMesh)) return false; // left as it was
    onLink_ = false;
    link_ = {};
    hasDestination_ = false;
    const bool keep = updatePosition;
    updatePosition = true; // a warp always moves the body
    const bool seated = m.Seat(*this, position);
    updatePosition = keep;
    return seated;
}

bool NavMeshAgent::hasPath() const {
    NavImpl& m = Nav();
    if (onLink_) return true;
    if (crowdIndex_ < 0 || !m.crowd) return false;
    const dtCrowdAgent* ag = m.crowd->getAgent(crowdIndex_);
    return ag->targetState == DT_CROWDAGENT_TARGET_VALID && ag->corridor.getPathCount() > 0;
}

bool NavMeshAgent::pathPending() const {
    NavImpl& m = Nav();
    if (crowdIndex_ < 0 || !m.crowd) return false;
    const dtCrowdAgent* ag = m.crowd->getAgent(crowdIndex_);
    return ag->targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
           ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

// Complete is the fall-through answer, so a pending request or an agent with no target reports it
// too. Use hasPath and pathPending to tell these cases apart.
NavMeshPathStatus NavMeshAgent::pathStatus() const {
    NavImpl& m = Nav();
    if (crowdIndex_ < 0 || !m.crowd) return onLink_ ? NavMeshPathStatus::PathComplete : NavMeshPathStatus::PathInvalid;
    const dtCrowdAgent* ag = m.crowd->getAgent(crowdIndex_);
    if (ag->targetState == DT_CROWDAGENT_TARGET_FAILED) return NavMeshPathStatus::PathInvalid;
    if (ag->targetState == DT_CROWDAGENT_TARGET_VALID && ag->partial) return NavMeshPathStatus::PathPartial;
    return NavMeshPathStatus::PathComplete;
}

float NavMeshAgent::remainingDistance() const {
    if (onLink_) return Mathf::Infinity;
    return Nav().Remaining(*this);
}

bool NavMeshAgent::SamplePathPosition(int mask, float maxDistance, NavMeshHit& hit) const {
    NavImpl& m = Nav();
    hit = {};
    // The agent's own position is the answer when it is unseated or has no usable path.
    hit.position = nextPosition();
    if (crowdIndex_ < 0 || !m.crowd) return false;
    const dtCrowdAgent* ag = m.crowd->getAgent(crowdIndex_);
    std::vector<Vector3> corners;
    std::vector<int> areas;
    const Vector3 pos = V(ag->npos);
    int startArea = ag->corridor.getPathCount() > 0 ? m.AreaOf(ag->corridor.getFirstPoly()) : -1;
    if (ag->targetState == DT_CROWDAGENT_TARGET_VALID &&
        m.StraightPath(pos, V(ag->corridor.getTarget()), ag->corridor.getPath(), ag->corridor.getPathCount(), corners,
                       &areas)) {
        float walked = 0;
        Vector3 prev = pos;
        // Walks corner to corner, adding up length. With corners 0, 3 and 7 m along and
        // maxDistance 5, the last stretch has walked = 3 and len = 4, so t = (5 - 3) / 4 = 0.5 and
        // the point is halfway along it.
        for (size_t i = 0; i < corners.size(); ++i) {
            // areas[i - 1] belongs to the stretch leaving the previous corner, which is the one
            // being walked now; the first step has no previous corner and uses the agent's
            // polygon.
            const int area = i == 0 ? startArea : areas[i - 1];
            const float len = Vector3::Distance(prev, corners[i]);
            // Tested before the distance, so a barred stretch stops the walk at its beginning. An
            // unknown area (-1) is let through.
            if (area >= 0 && !(unsigned(mask) & unsigned(NavMesh::AreaMask(area)))) {
                hit = {prev, Vector3::up(), walked, NavMesh::AreaMask(area), true};
                return true;
            }
            if (walked + len >= maxDistance) {
                const float t = len > 0 ? (maxDistance - walked) / len : 0;
                hit = {Vector3::Lerp(prev, corners[i], t), Vector3::up(), maxDistance,
                       NavMesh::AreaMask(std::max(0, area)), false};
                return false;
            }
            walked += len;
            prev = corners[i];
        }
        // The path ended before maxDistance, so the distance is the length really walked. The max
        // with 0 matters because AreaMask(-1) would wrap to bit 31.
        hit = {prev, Vector3::up(), walked, NavMesh::AreaMask(std::max(0, areas.empty() ? startArea : areas.back())),
               false};
        return false;
    }
    hit.mask = NavMesh::AreaMask(std::max(0, startArea));
    return false;
}

Vector3 NavMeshAgent::desiredVelocity() const {
    NavImpl& m = Nav();
    if (crowdIndex_ < 0 || !m.crowd) return {};
    return V(m.crowd->getAgent(crowdIndex_)->dvel);
}

Vector3 NavMeshAgent::velocity() const {
    NavImpl& m = Nav();
    if (crowdIndex_ < 0 || !m.crowd) return {};
    return V(m.crowd->getAgent(crowdIndex_)->vel);
}

Vector3 NavMeshAgent::nextPosition() const {
    NavImpl& m = Nav();
    if (crowdIndex_ < 0 || !m.crowd) return transform().position();
    return V(m.crowd->getAgent(crowdIndex_)->npos);
}

void NavMeshAgent::SetNextPosition(Vector3 position) {
    NavImpl& m = Nav();
    if (crowdIndex_ < 0 || !m.crowd) return;
    dtCrowdAgent* ag = m.crowd->getEditableAgent(crowdIndex_);
    NavImpl::PathEdited(*this);
    // The corridor slides the point along the mesh surface, so a far or off-mesh position may not
    // be reached exactly. Copying the corridor's result back keeps npos and the corridor in
    // agreement.
    if (ag->corridor.movePosition(F(position), m.query.get(), m.crowd->getFilter(ag->params.queryFilterType)))
        dtVcopy(ag->npos, ag->corridor.getPos());
}

Vector3 NavMeshAgent::steeringTarget() const {
    NavImpl& m = Nav();
    if (onLink_) return link_.endPos;
    if (crowdIndex_ < 0 || !m.crowd) return transform().position();
    const dtCrowdAgent* ag = m.crowd->getAgent(crowdIndex_);
    // cornerVerts is a flat float array, so V reads the first corner from it; with no corners the
    // agent steers at its own position.
    return ag->ncorners > 0 ? V(ag->cornerVerts) : V(ag->npos);
}

void NavMeshAgent::CompleteOffMeshLink() { Nav().Complete(*this); }

NH_REGISTER_ENUM(ObstacleAvoidanceType, {"NoObstacleAvoidance", ObstacleAvoidanceType::NoObstacleAvoidance},
                 {"LowQualityObstacleAvoidance", ObstacleAvoidanceType::LowQualityObstacleAvoidance},
                 {"MedQualityObstacleAvoidance", ObstacleAvoidanceType::MedQualityObstacleAvoidance},
                 {"GoodQualityObstacleAvoidance", ObstacleAvoidanceType::GoodQualityObstacleAvoidance},
                 {"HighQualityObstacleAvoidance", ObstacleAvoidanceType::HighQualityObstacleAvoidance});

// Only settings are registered. Run-time state such as the destination, isStopped_ and the crowd
// index stays out.
NH_REGISTER(NavMeshAgent, "NavMeshAgent")
    .Field("speed", &NavMeshAgent::speed)
    .Field("angularSpeed", &NavMeshAgent::angularSpeed)
    .Field("acceleration", &NavMeshAgent::acceleration)
    .Field("radius", &NavMeshAgent::radius)
    .Field("height", &NavMeshAgent::height)
    .Field("stoppingDistance", &NavMeshAgent::stoppingDistance)
    .Field("obstacleAvoidanceType", &NavMeshAgent::obstacleAvoidanceType)
    .Field("avoidancePriority", &NavMeshAgent::avoidancePriority)
    .Field("autoTraverseOffMeshLink", &NavMeshAgent::autoTraverseOffMeshLink)
    .Field("updatePosition", &NavMeshAgent::updatePosition)
    .Field("updateRotation", &NavMeshAgent::updateRotation)
    .Field("areaMask", &NavMeshAgent::areaMask)
    .Op("ResetPath", &NavMeshAgent::ResetPath)
    .Op("CompleteOffMeshLink", &NavMeshAgent::CompleteOffMeshLink);

} // namespace nh
