#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/base/Vector3.h"

namespace nh {

enum class NavMeshPathStatus { PathComplete, PathPartial, PathInvalid };

struct NavMeshHit {
    Vector3 position; // the point found; the query's own point when nothing was found, never an infinite one
    Vector3 normal;
    float distance = 0;
    int mask = 0; // area mask bit at the point
    bool hit = false;
};

// A planned route over the mesh: the corners from start to end and the area of each stretch.
class NavMeshPath {
public:
    NavMeshPathStatus status() const { return status_; }
    const std::vector<Vector3>& corners() const { return corners_; }
    // Sum of the stretches between corners.
    float Length() const;
    // The point `distance` metres along the path (clamped to its ends) and the area index there;
    // -1 for an empty path.
    Vector3 PointAt(float distance) const;
    int AreaAt(float distance) const;
    void ClearCorners();

private:
    friend class NavigationSystem;
    friend class NavMeshAgent;
    friend class NavMesh;
    NavMeshPathStatus status_ = NavMeshPathStatus::PathInvalid;
    std::vector<Vector3> corners_;
    std::vector<int> stretchAreas_; // area of the stretch that starts at each corner
    std::vector<uint64_t> polygons_;
    Vector3 end_;
    uint32_t meshVersion_ = 0;
};

// Queries on the current world's navigation mesh. With no mesh built every query finds nothing.
class NavMesh {
public:
    static constexpr int AllAreas = -1;

    // The nearest mesh point within `maxDistance` of `source` on an area in `areaMask`.
    static bool SamplePosition(Vector3 source, NavMeshHit& hit, float maxDistance, int areaMask);
    // Complete when the end is reached, partial when only the nearest reachable point is, invalid (and
    // false) when the start or end is off the mesh.
    static bool CalculatePath(Vector3 source, Vector3 target, int areaMask, NavMeshPath& path);
    // Walks a straight line over the mesh; true (with the point) when an edge stops it first.
    static bool Raycast(Vector3 source, Vector3 target, NavMeshHit& hit, int areaMask);
    static int GetAreaFromName(std::string_view name); // -1 when unknown
    static float GetAreaCost(int areaIndex);
    static void SetAreaCost(int areaIndex, float cost);
    static constexpr int AreaMask(int areaIndex) { return int(1u << (unsigned(areaIndex) % 32u)); }
};

} // namespace nh
