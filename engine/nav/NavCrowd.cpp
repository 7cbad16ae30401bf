/*
 * Moves agents over the mesh with a Detour crowd and carries them across off-mesh links. Update
 * refreshes carved obstacles, brings the seated agents in line with their components, steps the
 * crowd once, then copies positions and headings back. An agent has a seat while crowdIndex_ is
 * not negative; one that starts a link gives up its seat, is moved along the link by Update, and
 * is seated again by Complete. Remaining caches its answer, so code that changes a corridor must
 * call PathEdited.
 */
#include "engine/nav/NavigationSystem.h"

#include <DetourCommon.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/base/Format.h"
#include "engine/base/Log.h"
#include "engine/base/Mathf.h"
#include "engine/base/Vector2.h"
#include "engine/data/Resources.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshModifierVolume.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/OffMeshLink.h"
#include "engine/nav/internal/NavBuild.h"
#include "engine/nav/internal/NavImpl.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"

namespace nh {

using namespace detail;

namespace detail {

// Translates the component's settings for the crowd. The filter slot is taken as it stands, so
// callers set filterSlot_ from the area mask first. With halt the speed limit is zero, which stops
// the agent without dropping its target.
dtCrowdAgentParams NavImpl::Params(const NavMeshAgent& a, bool halt) const {
    dtCrowdAgentParams p{};
    p.radius = std::max(0.01f, a.radius);
    p.height = std::max(0.01f, a.height);
    p.maxAcceleration = std::max(0.0f, a.acceleration);
    p.maxSpeed = halt ? 0.0f : std::max(0.0f, a.speed);
    // Ranges scale with size: a radius of 0.5 looks 6 units around for neighbours and, on the next
    // line, 15 ahead for path shortcuts.
    p.collisionQueryRange = p.radius * 12;
    p.pathOptimizationRange = p.radius * 30;
    p.separationWeight = 2;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_SEPARATION;
    if (a.obstacleAvoidanceType != ObstacleAvoidanceType::NoObstacleAvoidance) {
        p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
        // The crowd numbers its avoidance presets from zero, while the enum's first value here is
        // taken by no avoidance.
        p.obstacleAvoidanceType = static_cast<unsigned char>(int(a.obstacleAvoidanceType) - 1);
    }
    p.queryFilterType = static_cast<unsigned char>(a.filterSlot_);
    return p;
}

// Gives the agent a fresh place in the crowd at the mesh point nearest to at, and returns false if
// it ends up without one. The old seat goes first, so an agent cannot hold two.
bool NavImpl::Seat(NavMeshAgent& a, Vector3 at) {
    Unseat(a);
    // Recorded before anything can fail: Update tries an unseated agent again only when this
    // differs from the current version, so an agent off the mesh does not repeat the search each
    // frame.
    a.seatedMesh_ = version;
    if (!crowd) return false;
    a.filterSlot_ = FilterSlot(a.areaMask);
    Vector3 onMesh;
    if (!Nearest(at, PlacementExtents(), Filter(a.areaMask), onMesh)) {
        // One warning per spell off the mesh; a successful seating arms it again.
        if (!a.warnedOffMesh_)
            Log::Warning("NavMeshAgent on \"", a.gameObject().name(), "\": no navigation mesh near ", at.x, ", ", at.y,
                         ", ", at.z);
        a.warnedOffMesh_ = true;
        return false;
    }
    const dtCrowdAgentParams params = Params(a, a.isStopped_);
    const int index = crowd->addAgent(F(onMesh), &params);
    if (index < 0) {
        Log::Warning("NavMeshAgent on \"", a.gameObject().name(), "\": the crowd is full (", settings.build.maxAgents,
                     ")");
        return false;
    }
    a.crowdIndex_ = index;
    a.warnedOffMesh_ = false;
    if (a.updatePosition) a.transform().SetPosition(onMesh);
    // A newly added crowd agent has no target, so the destination has to be handed over again.
    if (a.hasDestination_) RequestDestination(a);
    return true;
}

// Call after any change to the corridor. Otherwise Remaining would go on measuring corners from
// the last crowd step, or return its stored length.
void NavImpl::PathEdited(NavMeshAgent& a) {
    a.cornersFresh_ = false;
    a.remainingKnown_ = false;
}

// The index is cleared even without a crowd, since it means nothing in one created later.
void NavImpl::Unseat(NavMeshAgent& a) {
    PathEdited(a);
    if (a.crowdIndex_ >= 0 && crowd) crowd->removeAgent(a.crowdIndex_);
    a.crowdIndex_ = -1;
}

void NavImpl::RequestDestination(NavMeshAgent& a) {
    if (a.crowdIndex_ < 0 || !crowd) return;
    Vector3 onMesh;
    const dtPolyRef ref = Nearest(a.destination_, PlacementExtents(), Filter(a.areaMask), onMesh);
    RequestDestination(a, ref, onMesh);
}

// Expects a point already on the mesh, with ref as its polygon; a zero ref means nothing was found
// and clears the target, so the agent has nowhere to go.
void NavImpl::RequestDestination(NavMeshAgent& a, dtPolyRef ref, Vector3 onMesh) {
    if (a.crowdIndex_ < 0 || !crowd) return;
    PathEdited(a);
    if (!ref) {
        crowd->resetMoveTarget(a.crowdIndex_);
        return;
    }
    dtCrowdAgent* ag = crowd->getEditableAgent(a.crowdIndex_);
    // A chased target moves a little each frame: the corridor's end is carried along the mesh to it
    // (the crowd's own topology optimisation keeps the path short), and only a target that cannot be
    // reached that way, or jumped far, is planned for afresh.
    constexpr float NearbyTarget = 1.0f;
    if (ag->targetState == DT_CROWDAGENT_TARGET_VALID && !ag->targetReplan && !ag->partial &&
        ag->corridor.getPathCount() > 0 && dtVdist(ag->targetPos, F(onMesh)) <= NearbyTarget) {
        const dtQueryFilter* filter = crowd->getFilter(ag->params.queryFilterType);
        // The corridor's end can stop at a wall, so success is not enough: it must land within a
        // millimetre on the floor plane, and within a climb in height, which tells one storey from
        // another. If it does not, the full request below plans again.
        if (ag->corridor.moveTargetPosition(F(onMesh), query.get(), filter) &&
            dtVdist2DSqr(ag->corridor.getTarget(), F(onMesh)) < 1e-6f &&
            std::abs(ag->corridor.getTarget()[1] - onMesh.y) <= settings.agent.maxClimb) {
            // The crowd's record of the target must follow the corridor; the distance test above
            // measures the next small move from it.
            ag->targetRef = ag->corridor.getLastPoly();
            dtVcopy(ag->targetPos, ag->corridor.getTarget());
            return;
        }
    }
    crowd->requestMoveTarget(a.crowdIndex_, ref, F(onMesh));
}

// Path length still ahead, measured from the crowd's position, not the transform's. Infinity
// stands for unknown: no seat, a path not yet planned, or corners that could not be found.
float NavImpl::Remaining(const NavMeshAgent& a) const {
    if (a.crowdIndex_ < 0 || !crowd) return Mathf::Infinity;
    if (a.remainingKnown_) return a.remaining_;
    const dtCrowdAgent* ag = crowd->getAgent(a.crowdIndex_);
    float length = Mathf::Infinity;
    const Vector3 pos = V(ag->npos);
    if (ag->targetState != DT_CROWDAGENT_TARGET_VALID || ag->targetReplan) {
        // The crowd keeps just the next few corners, so they give the full length only when the
        // last one is flagged as the path's end. From (0,0,0) through (3,0,0) to (3,0,4) the sum
        // is 3 + 4 = 7.
        length = Mathf::Infinity;
    } else if (a.cornersFresh_ && ag->ncorners > 0 && (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END)) {
        // The crowd step found the whole rest of the path already.
        length = 0;
        Vector3 prev = pos;
        for (int i = 0; i < ag->ncorners; ++i) {
            const Vector3 c = V(&ag->cornerVerts[i * 3]);
            length += Vector3::Distance(prev, c), prev = c;
        }
    } else if (StraightPath(pos, V(ag->corridor.getTarget()), ag->corridor.getPath(), ag->corridor.getPathCount(),
                            scratchCorners, nullptr)) {
        length = 0;
        Vector3 prev = pos;
        for (const Vector3& c : scratchCorners) length += Vector3::Distance(prev, c), prev = c;
    }
    a.remaining_ = length;
    a.remainingKnown_ = true;
    return length;
}

// Finds the closest link within reach, or null. A one-way link is measured at its start alone. The
// result points into links and must not be kept past a change to that list.
const LinkEntry* NavImpl::LinkNear(Vector3 position) const {
    const LinkEntry* best = nullptr;
    float bestDistance = 0;
    for (const LinkEntry& e : links) {
        float d = Vector3::Distance(position, e.start);
        if (e.biDirectional) d = std::min(d, Vector3::Distance(position, e.end));
        // With a link radius of 0.5 and an agent radius of 0.5, the reach is 1.5.
        if (d <= e.radius + settings.agent.radius + 0.5f && (!best || d < bestDistance)) best = &e, bestDistance = d;
    }
    return best;
}

void NavImpl::Complete(NavMeshAgent& a) {
    if (!a.onLink_) return;
    // Copied first, because link_ is wiped before the end point is used.
    const Vector3 end = a.link_.endPos;
    a.onLink_ = false;
    a.link_ = {};
    a.linkProgress_ = 0;
    // A placement, as a warp is: the body goes to the far end even when the agent does not move it
    // otherwise (a character walked by its animation), or it would be re-seated back where it stood.
    a.transform().SetPosition(end);
    Seat(a, end);
}

} // namespace detail

void NavigationSystem::AddAgent(NavMeshAgent& agent) {
    Forget(impl_->agents, agent);
    impl_->agents.push_back(Ref<NavMeshAgent>(&agent));
    impl_->Seat(agent, agent.transform().position());
}

void NavigationSystem::RemoveAgent(NavMeshAgent& agent) {
    // This frees an ordinary seat. An agent on a link has none; its old slot stays in linkSlots
    // until Update finds the crossing animation over.
    impl_->Unseat(agent);
    agent.onLink_ = false;
    agent.link_ = {};
    Forget(impl_->agents, agent);
}

// Obstacles are handled even without a crowd or with time standing still; the rest needs both a
// crowd and a positive dt.
void NavigationSystem::Update(float dt) {
    NavImpl& m = *impl_;
    for (auto& ref : m.obstacles) {
        NavMeshObstacle* o = ref.Get();
        if (!o) continue;
        const Transform& t = o->transform();
        // Compares the obstacle with the pose it was carved at. DeltaAngle takes the short way
        // round, so a turn from 359 to 1 counts as 2 degrees, not 358.
        const bool moved = Vector3::Distance(t.TransformPoint(o->center), o->carvedAt_) > o->carvingMoveThreshold ||
                           std::abs(Mathf::DeltaAngle(t.eulerAngles().y, o->carvedYaw_)) > 1.0f;
        if (o->carved() && (!o->carving || moved)) {
            m.RemoveObstacle(*o);
            m.AddObstacle(*o);
        } else if (!o->carved() && o->carving && o->carvedMesh_ != m.version) {
            m.AddObstacle(*o);
        }
    }
    if (!m.crowd || dt <= 0) return;
    // Free the link slots whose crossing animation the last crowd step finished.
    m.linkSlots.erase(std::remove_if(m.linkSlots.begin(), m.linkSlots.end(),
                                     [&m](int slot) {
                                         // Freed earlier, the slot could go to a new agent while
                                         // the crowd still plays the old crossing on it.
                                         if (m.crowd->getAgent(slot)->state == DT_CROWDAGENT_STATE_OFFMESH)
                                             return false;
                                         m.crowd->removeAgent(slot);
                                         return true;
                                     }),
                      m.linkSlots.end());

    // What is known of an agent before the crowd step. The step overwrites its position and
    // corners, and both are needed afterwards to tell which link was entered and from which end.
    struct Pre {
        NavMeshAgent* agent;
        Vector3 position;
        dtPolyRef linkPoly;
    };
    static thread_local std::vector<Pre> seated;
    seated.clear();
    // Seating may add or drop agents, so walk a copy.
    m.frameAgents.assign(m.agents.begin(), m.agents.end());
    for (const auto& ref : m.frameAgents) {
        NavMeshAgent* a = ref.Get();
        if (!a || !a->isActiveAndEnabled()) continue;
        if (a->onLink_) {
            // Without automatic traversal the agent stays on the link until Complete is called
            // from elsewhere.
            if (!a->autoTraverseOffMeshLink) continue;
            const float length = std::max(0.01f, Vector3::Distance(a->link_.startPos, a->link_.endPos));
            // Progress runs from 0 to 1: speed 2 over a link of length 4 with dt 0.1 adds 0.05, so
            // the crossing takes about 20 updates. The lower limits avoid a division by zero and
            // keep a stopped agent from hanging there forever.
            a->linkProgress_ += std::max(0.01f, a->speed) * dt / length;
            if (a->linkProgress_ >= 1)
                m.Complete(*a);
            else if (a->updatePosition)
                a->transform().SetPosition(Vector3::Lerp(a->link_.startPos, a->link_.endPos, a->linkProgress_));
            continue;
        }
        if (a->crowdIndex_ < 0) {
            if (a->seatedMesh_ != m.version) m.Seat(*a, a->transform().position());
            if (a->crowdIndex_ < 0) continue;
        }
        dtCrowdAgent* ag = m.crowd->getEditableAgent(a->crowdIndex_);
        const Vector3 body = a->transform().position();
        const Vector3 seat = V(ag->npos);
        const float flat = Vector2{body.x - seat.x, body.z - seat.z}.magnitude();
        // Something other than the crowd has moved the body. Height gets more slack than the floor
        // plane because the mesh only approximates the ground.
        if (flat > 1e-3f || std::abs(body.y - seat.y) > m.settings.agent.maxClimb + 0.5f) {
            const dtQueryFilter* filter = m.crowd->getFilter(ag->params.queryFilterType);
            // A short shove slides the corridor's start along and keeps the path. A longer one,
            // from 1 unit or two radii up, or a change of about a storey, takes a new seat.
            if (flat < std::max(1.0f, a->radius * 2) && std::abs(body.y - seat.y) < m.settings.agent.height &&
                ag->corridor.movePosition(F(body), m.query.get(), filter)) {
                dtVcopy(ag->npos, ag->corridor.getPos());
                NavImpl::PathEdited(*a);
            } else {
                const Vector3 keep = body;
                if (!m.Seat(*a, keep)) continue;
                // Seating may hand out a different slot, so the old pointer must not be used any
                // more.
                ag = m.crowd->getEditableAgent(a->crowdIndex_);
            }
        }
        // The mask can change between frames, and Params reads the slot, so this comes first.
        a->filterSlot_ = m.FilterSlot(a->areaMask);
        dtCrowdAgentParams params = m.Params(*a, a->isStopped_);
        if (a->stoppingDistance > 0 && a->hasDestination_) {
            // Brakes so as to come to rest at the stopping distance.
            const float left = m.Remaining(*a) - a->stoppingDistance;
            // Uses v = sqrt(2 * a * d): with acceleration 8 and 1 unit left, the limit is 4. An
            // unknown distance is infinite and leaves the speed as it was.
            if (std::isfinite(left))
                params.maxSpeed =
                    std::min(params.maxSpeed, std::sqrt(2 * params.maxAcceleration * std::max(0.0f, left)));
        }
        m.crowd->updateAgentParameters(a->crowdIndex_, &params);
        dtPolyRef linkPoly = 0;
        // An off-mesh corner means the path enters a link there; its polygon is noted because the
        // step may drop that corner.
        if (ag->ncorners > 0 && (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_OFFMESH_CONNECTION))
            linkPoly = ag->cornerPolys[ag->ncorners - 1];
        seated.push_back({a, V(ag->npos), linkPoly});
    }

    m.crowd->update(dt, nullptr);

    for (const Pre& pre : seated) {
        NavMeshAgent* a = pre.agent;
        if (a->crowdIndex_ < 0) continue;
        a->cornersFresh_ = true;
        a->remainingKnown_ = false;
        const dtCrowdAgent* ag = m.crowd->getAgent(a->crowdIndex_);
        const dtOffMeshConnection* con = pre.linkPoly ? m.mesh->getOffMeshConnectionByRef(pre.linkPoly) : nullptr;
        // A link with no length across the floor (a hole straight down) starts and ends its crossing
        // within one crowd step, so the agent is never seen in the off-mesh state: its corridor has
        // moved to the far end while the agent still stands at the near one.
        bool crossedAtOnce = false;
        if (con && ag->state != DT_CROWDAGENT_STATE_OFFMESH) {
            const Vector3 a0 = V(&con->pos[0]), b0 = V(&con->pos[3]);
            // The end farther from where the agent stood before the step is the one it is heading
            // for.
            const Vector3 far = Vector3::Distance(pre.position, a0) <= Vector3::Distance(pre.position, b0) ? b0 : a0;
            const Vector3 corridor = V(ag->corridor.getPos());
            // Both halves are needed: the corridor is at the far end, yet the agent was not there
            // already. For a link of radius 0.5 the limit is 0.55.
            crossedAtOnce = Vector3::Distance(corridor, far) < con->rad + 0.05f &&
                            Vector3::Distance(pre.position, far) > con->rad + 0.05f;
        }
        if (ag->state == DT_CROWDAGENT_STATE_OFFMESH || crossedAtOnce) {
            OffMeshLinkData data;
            data.valid = true;
            if (con) {
                const Vector3 a0 = V(&con->pos[0]), b0 = V(&con->pos[3]);
                // A two-way link may be entered from either end, so start and end are set in the
                // direction of travel.
                const bool fromStart = Vector3::Distance(pre.position, a0) <= Vector3::Distance(pre.position, b0);
                data.startPos = fromStart ? a0 : b0;
                data.endPos = fromStart ? b0 : a0;
                for (const LinkEntry& e : m.links)
                    if (e.id == con->userId) data.offMeshLink = e.link;
            } else if (const LinkEntry* e = m.LinkNear(pre.position)) {
                // The path was planned in this very step, so the corners read before it did not
                // show the link yet: the link is the one whose end the agent stands at.
                const bool fromStart =
                    Vector3::Distance(pre.position, e->start) <= Vector3::Distance(pre.position, e->end);
                data.startPos = fromStart ? e->start : e->end;
                data.endPos = fromStart ? e->end : e->start;
                data.offMeshLink = e->link;
            } else {
                // No link could be named, so the crossing runs from the old position to where the
                // corridor now begins.
                data.startPos = pre.position;
                data.endPos = V(ag->corridor.getPos());
            }
            NavImpl::PathEdited(*a);
            if (crossedAtOnce)
                m.crowd->removeAgent(a->crowdIndex_); // its crossing animation is already over
            else
                m.linkSlots.push_back(a->crowdIndex_);
            // Cleared without Unseat, which would remove the slot at once, even one just handed to
            // linkSlots.
            a->crowdIndex_ = -1;
            a->onLink_ = true;
            a->link_ = data;
            a->linkProgress_ = 0;
            if (a->updatePosition) a->transform().SetPosition(pre.position);
            continue;
        }
        if (a->updatePosition) a->transform().SetPosition(V(ag->npos));
        const Vector3 vel = V(ag->vel);
        // Below this speed the direction is mostly noise, so a standing agent keeps its heading.
        // Vertical speed is ignored to keep the body upright. An angularSpeed of 120 with dt 0.05
        // turns it by at most 6.
        if (a->updateRotation && Vector2{vel.x, vel.z}.magnitude() > 0.05f) {
            Transform& t = a->transform();
            t.SetRotation(Quaternion::RotateTowards(t.rotation(), Quaternion::LookRotation(Vector3{vel.x, 0, vel.z}),
                                                    a->angularSpeed * dt));
        }
    }
}

} // namespace nh
