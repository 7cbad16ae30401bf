/*
 * Moves objects along grid paths, a step per frame. Update takes a fresh target from the
 * destination setter if there is one, decides whether the path is stale, and then spends the
 * frame's travel distance on the waypoints. Repath gets the waypoints from the seeker, which
 * queries the world's GridPathfinding service. The follower keeps its own copy of the path, and
 * next_ marks the waypoint it is heading for.
 */
#include "engine/nav/GridAgents.h"

#include <cmath>

#include "engine/nav/GridGraph.h"
#include "engine/object/Transform.h"
#include "engine/physics/Physics2D.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Time.h"

namespace nh {

const std::vector<Vector2>& GridSeeker::StartPath(Vector2 from, Vector2 to) {
    path_ = GridPathfinding::Of(world()).FindPath(from, to);
    ++pathCount_;
    return path_;
}

void GridPathFollower::SetDestination(Vector2 destination) {
    // NaN or infinity in either coordinate makes the sum non-finite, so one test covers both; a
    // rejected call keeps the previous destination.
    if (!std::isfinite(destination.x + destination.y)) return;
    destination_ = destination;
    hasDestination_ = true;
}

void GridPathFollower::Teleport(Vector2 position) {
    if (!std::isfinite(position.x + position.y)) return;
    MoveTo(position);
    path_.clear();
    next_ = 0;
    needPath_ = true;
    velocity_ = Vector2::zero();
}

void GridPathFollower::OnDisable() { velocity_ = Vector2::zero(); }

void GridPathFollower::MoveTo(Vector2 position) {
    if (auto* body = GetComponent<Rigidbody2D>(); body && body->isActiveAndEnabled())
        body->MovePosition(position);
    else
        transform().SetPosition({position.x, position.y, transform().position().z});
}

void GridPathFollower::Repath(Vector2 from) {
    if (auto* seeker = GetComponent<GridSeeker>())
        path_ = seeker->StartPath(from, destination_);
    else
        path_ = {from, destination_};
    // The first point is where we stand, unless the search moved the start out of a wall.
    next_ = !path_.empty() && Vector2::Distance(path_.front(), from) < 1e-5f ? 1 : 0;
    // Update compares the current destination with this one, so small target movements add up
    // until they pass half a cell.
    pathDestination_ = destination_;
    sinceRepath_ = 0;
    needPath_ = false;
    seenScan_ = GridPathfinding::Of(world()).scanCount();
}

void GridPathFollower::Update() {
    if (auto* setter = GetComponent<GridDestinationSetter>(); setter && setter->isActiveAndEnabled())
        if (Transform* target = setter->target.Get()) SetDestination(ToVector2(target->position()));
    const float dt = Time::deltaTime();
    const Vector3 at3 = transform().position();
    const Vector2 at{at3.x, at3.y};
    // Cleared before the early return, so a stopped or paused follower reports no leftover speed.
    velocity_ = Vector2::zero();
    if (!canMove || !hasDestination_ || dt <= 0) return;
    sinceRepath_ += dt;
    float halfCell = 0.25f;
    if (GridGraph* graph = GridPathfinding::Of(world()).GraphFor(at)) halfCell = graph->nodeSize * 0.5f;
    if (needPath_ || sinceRepath_ >= repathRate || seenScan_ != GridPathfinding::Of(world()).scanCount() ||
        Vector2::Distance(pathDestination_, destination_) > halfCell)
        Repath(at);
    Vector2 position = at;
    // Distance left for this frame: speed 3 and dt 0.1 give 0.3. A waypoint 0.2 away is reached
    // and the other 0.1 goes toward the next one, so corners cost no time.
    float budget = std::max(0.0f, speed) * dt;
    while (budget > 0 && next_ < path_.size()) {
        const Vector2 toward = path_[next_] - position;
        const float length = toward.magnitude();
        if (length <= budget) {
            position = path_[next_++];
            budget -= length;
        } else {
            position = position + toward * (budget / length);
            budget = 0;
        }
    }
    if (position.x != at.x || position.y != at.y) MoveTo(position);
    // Uses net displacement, so a frame that rounds a corner reports less than `speed`.
    velocity_ = (position - at) * (1.0f / dt);
}

NH_REGISTER(GridSeeker, "GridSeeker");
NH_REGISTER(GridDestinationSetter, "GridDestinationSetter").Field("target", &GridDestinationSetter::target);
NH_REGISTER(GridPathFollower, "GridPathFollower")
    .Field("speed", &GridPathFollower::speed)
    .Field("repathRate", &GridPathFollower::repathRate)
    .Field("canMove", &GridPathFollower::canMove);

} // namespace nh
