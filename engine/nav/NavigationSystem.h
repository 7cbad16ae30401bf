#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Quaternion.h"
#include "engine/base/Vector3.h"
#include "engine/nav/NavigationSettings.h"
#include "engine/object/World.h"

namespace nh {

namespace detail {
struct NavImpl;
}

class NavMeshAgent;
class NavMeshObstacle;
class OffMeshLink;

// What a mesh is built from: world-space triangles and area volumes.
struct NavBuildSource {
    struct Volume {
        Vector3 center;
        Vector3 halfExtents;
        float yawDegrees = 0;
        int area = 0;
    };
    std::vector<Vector3> vertices;
    std::vector<int> triangles; // three indices each; a triangle facing up (by its winding) is ground
    std::vector<Volume> volumes;

    void AddBox(Vector3 center, Vector3 size, Quaternion rotation = Quaternion::identity());
};

// How a build treats the mesh cache file: not at all, load it when current (else build and write it),
// or build afresh and overwrite it.
enum class NavCache { Off, Use, Refresh };

// The navigation of one World: the tiled mesh with its carving cache, the queries and the crowd,
// stepped in the frame's navigation phase.
class NavigationSystem final : public WorldService {
public:
    static NavigationSystem& Of(World& world) { return world.Service<NavigationSystem>(); }
    ~NavigationSystem() override;

    enum class BuildOrigin { None, Built, Cache };

    // Read from "navigation.json" under the resources root when the system is made (defaults when the
    // file is absent, an error log naming the file and key when it is bad).
    const NavigationSettings& settings() const;
    // Takes effect at the next build; area costs at once.
    void ApplySettings(NavigationSettings settings);
    void SetAreaCost(int area, float cost);

    // Static colliders (no non-kinematic body) on `layerMask`, enabled and active, not triggers, and
    // the modifier volumes.
    static NavBuildSource CollectScene(uint32_t layerMask);
    // Builds the mesh (or loads the cache file made from the same inputs). Agents, links and obstacles
    // move onto the new mesh. A corrupt cache file is ignored with a warning and rebuilt.
    bool Build(const NavBuildSource& source, NavCache cache = NavCache::Use, std::string* error = nullptr);
    bool BuildFromScene(uint32_t layerMask, NavCache cache = NavCache::Use, std::string* error = nullptr);
    void Clear();

    bool hasMesh() const;
    uint32_t meshVersion() const; // changes whenever the mesh does
    BuildOrigin lastBuildOrigin() const;
    std::string lastCachePath() const;
    // The settings' cache folder, else the process-wide default; empty means no cache file is used.
    std::string cacheFolder() const;
    // Set by the app to DataFolder::Path() + "/navcache" (this layer does not link the store).
    static void SetDefaultCacheFolder(std::string folder);

    // One crowd step: re-seat moved agents, steer, move, and handle off-mesh links.
    void Update(float deltaSeconds);

private:
    friend class World;
    friend struct detail::NavImpl; // the components and queries reach their world's Detour side through it
    friend class NavMeshAgent;
    friend class OffMeshLink;
    friend class NavMeshObstacle;
    explicit NavigationSystem(World& world);

    void AddAgent(NavMeshAgent& agent);
    void RemoveAgent(NavMeshAgent& agent);
    void AddLink(OffMeshLink& link);
    void RemoveLink(OffMeshLink& link);
    void AddObstacle(NavMeshObstacle& obstacle);
    void RemoveObstacle(NavMeshObstacle& obstacle);

    std::unique_ptr<detail::NavImpl> impl_;
    int hook_ = 0;
    World& world_;
};

} // namespace nh
