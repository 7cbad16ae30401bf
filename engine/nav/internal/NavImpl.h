#pragma once

// Detour state shared by the navigation sources; never included outside engine/nav.

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/nav/NavMesh.h"
#include "engine/nav/NavigationSettings.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/object/Ref.h"

namespace nh {
class NavMeshAgent;
class NavMeshObstacle;
class OffMeshLink;
} // namespace nh

namespace nh::detail {

// Layers are stored as they are: they are small and this keeps the cache file plain.
struct PassThroughCompressor final : dtTileCacheCompressor {
    int maxCompressedSize(const int bufferSize) override { return bufferSize; }
    dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                      const int maxCompressedSize, int* compressedSize) override;
    dtStatus decompress(const unsigned char* compressed, const int compressedSize, unsigned char* buffer,
                        const int maxBufferSize, int* bufferSize) override;
};

struct NavImpl;

// Gives polygons their area and flag bit, and adds the enabled off-mesh links to each rebuilt tile.
struct MeshProcess final : dtTileCacheMeshProcess {
    NavImpl* owner = nullptr;
    std::vector<float> verts, radii;
    std::vector<unsigned short> flags;
    std::vector<unsigned char> areas, dirs;
    std::vector<unsigned int> ids;
    void process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) override;
};

struct LinkEntry {
    uint32_t id = 0;
    Ref<OffMeshLink> link;
    Vector3 start, end;
    float radius = 0.3f;
    int area = 0;
    bool biDirectional = true;
};

struct DtFree {
    void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
    void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
    void operator()(dtTileCache* p) const { dtFreeTileCache(p); }
    void operator()(dtCrowd* p) const { dtFreeCrowd(p); }
};

struct NavImpl {
    static NavImpl& Of(World& world);

    NavigationSettings settings = NavigationSettings::Defaults();
    std::unique_ptr<dtTileCache, DtFree> cache;
    std::unique_ptr<dtNavMesh, DtFree> mesh;
    std::unique_ptr<dtNavMeshQuery, DtFree> query;
    std::unique_ptr<dtCrowd, DtFree> crowd;
    PassThroughCompressor compressor;
    dtTileCacheAlloc alloc;
    MeshProcess process;
    uint32_t version = 0;
    NavigationSystem::BuildOrigin origin = NavigationSystem::BuildOrigin::None;
    std::string lastCachePath;
    float tileWorldSize = 0;
    float origin3[3] = {0, 0, 0};

    std::vector<Ref<NavMeshAgent>> agents;
    std::vector<LinkEntry> links;
    uint32_t nextLinkId = 1;
    std::vector<Ref<NavMeshObstacle>> obstacles;
    std::vector<int> filterMasks; // the area mask of each crowd filter slot
    // Crowd slots of agents that stepped onto a link. Detour keeps animating a slot's link crossing
    // after its agent is removed, and would move whichever agent is added into that slot next (an agent
    // whose link was completed at once, say) along the old crossing; so a slot is freed only once its
    // animation has ended.
    std::vector<int> linkSlots;

    // Scratch space reused across queries and frames.
    mutable std::vector<float> scratchPoints;
    mutable std::vector<unsigned char> scratchFlags;
    mutable std::vector<dtPolyRef> scratchRefs;
    mutable std::vector<Vector3> scratchCorners;
    std::vector<Ref<NavMeshAgent>> frameAgents;

    dtQueryFilter Filter(int areaMask) const;
    void ApplyCosts(dtQueryFilter& filter) const;
    int FilterSlot(int areaMask);
    // Nearest polygon within a box; 0 when none.
    dtPolyRef Nearest(Vector3 point, Vector3 halfExtents, const dtQueryFilter& filter, Vector3& onMesh) const;
    Vector3 PlacementExtents() const;
    void RebuildTilesAround(Vector3 point);
    void FlushCache();
    bool StraightPath(Vector3 start, Vector3 end, const dtPolyRef* polys, int count, std::vector<Vector3>& corners,
                      std::vector<int>* areas) const;
    int AreaOf(dtPolyRef ref) const;
    Vector3 PathEndExtents() const;

    dtCrowdAgentParams Params(const NavMeshAgent& agent, bool halt) const;
    // Puts the agent on the crowd at the nearest mesh point to `at`; false when none is near.
    bool Seat(NavMeshAgent& agent, Vector3 at);
    void Unseat(NavMeshAgent& agent);
    void RequestDestination(NavMeshAgent& agent);
    // `ref` and `onMesh` are the destination's nearest polygon and point (no polygon resets the target).
    void RequestDestination(NavMeshAgent& agent, dtPolyRef ref, Vector3 onMesh);
    // The link with an entry end nearest `position`, within reach of an agent standing there; or null.
    const LinkEntry* LinkNear(Vector3 position) const;
    // The agent's path changed outside a crowd step.
    static void PathEdited(NavMeshAgent& agent);
    // Path length from the agent along its corridor; infinite when unknown.
    float Remaining(const NavMeshAgent& agent) const;
    void Complete(NavMeshAgent& agent);
    void AddObstacle(NavMeshObstacle& obstacle);
    void RemoveObstacle(NavMeshObstacle& obstacle);
    World* world = nullptr;
};

inline const float* F(const Vector3& v) { return &v.x; }
inline Vector3 V(const float* f) { return {f[0], f[1], f[2]}; }

} // namespace nh::detail
