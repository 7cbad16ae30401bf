#include "characters/CalculatePathLength.h"

#include "engine/nav/NavMesh.h"
#include "engine/object/Transform.h"
#include "engine/reflect/TypeRegistry.h"

namespace NavDist {

NH_REGISTER(CalculatePathLength, "CalculatePathLength");

namespace {

constexpr float StartSampleRange = 0.5f;
constexpr float ProbePlacementRange = 4;

float LengthTo(const nh::NavMeshPath& path, nh::Vector3 from, nh::Vector3 end) {
    float length = 0;
    nh::Vector3 at = from;
    for (const nh::Vector3& corner : path.corners()) {
        length += nh::Vector3::Distance(at, corner);
        at = corner;
    }
    return length + nh::Vector3::Distance(at, end);
}

} // namespace

float WalkingDistance(nh::Vector3 start, nh::Vector3 target, float offMeshRange) {
    nh::NavMeshHit seat;
    if (!nh::NavMesh::SamplePosition(start, seat, StartSampleRange, nh::NavMesh::AllAreas))
        return CalculatePathLength::NoPath;
    // One path reused by every query keeps its storage: the shared tick plans dozens a second.
    static thread_local nh::NavMeshPath path;
    nh::NavMesh::CalculatePath(seat.position, target, nh::NavMesh::AllAreas, path);
    if (path.status() == nh::NavMeshPathStatus::PathComplete) return LengthTo(path, seat.position, target);
    nh::NavMeshHit near;
    if (offMeshRange <= 0 || !nh::NavMesh::SamplePosition(target, near, offMeshRange, nh::NavMesh::AllAreas))
        return CalculatePathLength::NoPath;
    nh::NavMesh::CalculatePath(seat.position, near.position, nh::NavMesh::AllAreas, path);
    if (path.status() != nh::NavMeshPathStatus::PathComplete) return CalculatePathLength::NoPath;
    return LengthTo(path, seat.position, near.position);
}

void CalculatePathLength::Start() { PlaceOnMesh(); }

void CalculatePathLength::PlaceOnMesh() {
    if (placed_) return;
    nh::NavMeshHit hit;
    if (!nh::NavMesh::SamplePosition(transform().position(), hit, ProbePlacementRange, nh::NavMesh::AllAreas)) return;
    placed_ = true;
    transform().SetPosition(hit.position);
}

float CalculatePathLength::Calculate(nh::Vector3 startPos, nh::Vector3 targetPos) {
    return Calculate(startPos, targetPos, 0);
}

float CalculatePathLength::Calculate(nh::Vector3 startPos, nh::Vector3 targetPos, float offMeshRange) {
    // Planned straight on the mesh from the seated start: the same answer as re-seating an agent
    // there, without taking one in and out of the crowd for every query.
    PlaceOnMesh();
    return WalkingDistance(startPos, targetPos, offMeshRange);
}

} // namespace NavDist
