/*
 * Keeps a world's navigation state in one NavImpl: the Detour mesh, query, crowd and tile cache,
 * plus the lists of agents, links and obstacles. Mesh tiles come out of the tile cache, and
 * MeshProcess gives each one its area flags and off-mesh links on the way. Adding or removing a
 * link or a carved obstacle therefore changes the list or the cache first and then has the
 * affected tiles rebuilt. The version counter rises when the mesh is cleared, which lets holders
 * of old references notice that they are stale.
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

// The tile cache needs a compressor object, and this one stores layers as they are, trading memory
// for no packing work.
dtStatus PassThroughCompressor::compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                                         const int maxCompressedSize, int* compressedSize) {
    if (bufferSize > maxCompressedSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
    std::memcpy(compressed, buffer, size_t(bufferSize));
    *compressedSize = bufferSize;
    return DT_SUCCESS;
}

dtStatus PassThroughCompressor::decompress(const unsigned char* compressed, const int compressedSize,
                                           unsigned char* buffer, const int maxBufferSize, int* bufferSize) {
    if (compressedSize > maxBufferSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
    std::memcpy(buffer, compressed, size_t(compressedSize));
    *bufferSize = compressedSize;
    return DT_SUCCESS;
}

// The tile cache calls this for each tile before the navigation data is created, so its edits to
// the areas, flags and link arrays end up in the tile.
void MeshProcess::process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) {
    for (int i = 0; i < params->polyCount; ++i) {
        // Areas are stored one higher than their index because 0 means no ground to the tile
        // cache. A stored 4 becomes index 3 with flag 1 << 3 = 8, and the cache's own walkable
        // value becomes index 0.
        const int index = polyAreas[i] == DT_TILECACHE_WALKABLE_AREA ? 0 : std::max(0, int(polyAreas[i]) - 1);
        polyAreas[i] = static_cast<unsigned char>(index);
        polyFlags[i] = static_cast<unsigned short>(1u << (unsigned(index) % 16u));
    }
    // The arrays are members, not locals, because params keeps bare pointers to them that are read
    // after this method returns.
    verts.clear(), radii.clear(), flags.clear(), areas.clear(), dirs.clear(), ids.clear();
    // Every link is offered to every tile; Detour keeps the ones that start inside the tile being
    // built.
    for (const LinkEntry& l : owner->links) {
        verts.insert(verts.end(), {l.start.x, l.start.y, l.start.z, l.end.x, l.end.y, l.end.z});
        radii.push_back(l.radius);
        flags.push_back(static_cast<unsigned short>(1u << (unsigned(l.area) % 16u)));
        areas.push_back(static_cast<unsigned char>(l.area));
        dirs.push_back(l.biDirectional ? DT_OFFMESH_CON_BIDIR : 0);
        ids.push_back(l.id);
    }
    params->offMeshConVerts = verts.data();
    params->offMeshConRad = radii.data();
    params->offMeshConFlags = flags.data();
    params->offMeshConAreas = areas.data();
    params->offMeshConDir = dirs.data();
    params->offMeshConUserID = ids.data();
    params->offMeshConCount = int(ids.size());
}

void NavImpl::ApplyCosts(dtQueryFilter& filter) const {
    for (size_t i = 0; i < settings.areas.size() && i < DT_MAX_AREAS; ++i)
        filter.setAreaCost(int(i), settings.areas[i].cost);
}

dtQueryFilter NavImpl::Filter(int areaMask) const {
    dtQueryFilter filter;
    // Polygon flags are 16 bits wide, so AllAreas (-1) becomes 0xFFFF. A mask of 9 lets through
    // areas 0 and 3.
    filter.setIncludeFlags(static_cast<unsigned short>(unsigned(areaMask) & 0xFFFFu));
    filter.setExcludeFlags(0);
    ApplyCosts(filter);
    return filter;
}

// A slot number indexes both filterMasks and the crowd's filter table, so agents with equal masks
// share one filter.
int NavImpl::FilterSlot(int areaMask) {
    for (size_t i = 0; i < filterMasks.size(); ++i)
        if (filterMasks[i] == areaMask) return int(i);
    if (filterMasks.size() >= size_t(DT_CROWD_MAX_QUERY_FILTER_TYPE)) {
        Log::Warning("Navigation: more than ", DT_CROWD_MAX_QUERY_FILTER_TYPE,
                     " different agent area masks; extra ones walk all areas");
        // Slot 0 is the AllAreas mask that the constructor puts in first.
        return 0;
    }
    filterMasks.push_back(areaMask);
    if (crowd) *crowd->getEditableFilter(int(filterMasks.size() - 1)) = Filter(areaMask);
    return int(filterMasks.size() - 1);
}

dtPolyRef NavImpl::Nearest(Vector3 point, Vector3 halfExtents, const dtQueryFilter& filter, Vector3& onMesh) const {
    if (!query) return 0;
    dtPolyRef ref = 0;
    float nearest[3];
    // Detour can succeed and still find no polygon in the box, so the reference is tested as well
    // as the status.
    if (dtStatusFailed(query->findNearestPoly(F(point), F(halfExtents), &filter, &ref, nearest)) || !ref) return 0;
    onMesh = V(nearest);
    return ref;
}

Vector3 NavImpl::PlacementExtents() const {
    // With the default agent (radius 0.26, height 1.8) the box reaches 1.04 m sideways and 1.8 m
    // up and down; small agents still get 1 m each way.
    const float xz = std::max(1.0f, settings.agent.radius * 4);
    return {xz, std::max(1.0f, settings.agent.height), xz};
}

int NavImpl::AreaOf(dtPolyRef ref) const {
    unsigned char area = 0;
    if (!mesh || dtStatusFailed(mesh->getPolyArea(ref, &area))) return -1;
    return area;
}

void NavImpl::FlushCache() {
    if (!cache || !mesh) return;
    bool upToDate = false;
    // One update handles only a little of the pending work, so it is repeated until the cache
    // reports itself up to date. The cap guarantees that the loop ends.
    for (int i = 0; i < 4096 && !upToDate; ++i)
        if (dtStatusFailed(cache->update(0, mesh.get(), &upToDate))) break;
}

void NavImpl::RebuildTilesAround(Vector3 point) {
    if (!cache || !mesh || tileWorldSize <= 0) return;
    // floor, not truncation, keeps points below the origin in the right tile: 0.5 m below it with
    // 4.8 m tiles is tile -1, not 0.
    const int tx = int(std::floor((point.x - origin3[0]) / tileWorldSize));
    const int ty = int(std::floor((point.z - origin3[2]) / tileWorldSize));
    cache->buildNavMeshTilesAt(tx, ty, mesh.get());
}

bool NavImpl::StraightPath(Vector3 start, Vector3 end, const dtPolyRef* polys, int count, std::vector<Vector3>& corners,
                           std::vector<int>* areas) const {
    corners.clear();
    if (areas) areas->clear();
    if (!query || count <= 0) return false;
    // Area crossings add corners beyond the turns, so the room grows with the polygon count: 3
    // polygons get the minimum of 16, 10 get 32.
    const int maxCorners = std::max(16, count * 3 + 2);
    std::vector<float>& pts = scratchPoints;
    std::vector<unsigned char>& flags = scratchFlags;
    std::vector<dtPolyRef>& refs = scratchRefs;
    // The scratch buffers only grow and are shared between calls, so two calls on the same NavImpl
    // must not overlap.
    if (pts.size() < size_t(maxCorners) * 3) pts.resize(size_t(maxCorners) * 3);
    if (flags.size() < size_t(maxCorners)) flags.resize(size_t(maxCorners));
    if (refs.size() < size_t(maxCorners)) refs.resize(size_t(maxCorners));
    int n = 0;
    if (dtStatusFailed(query->findStraightPath(F(start), F(end), polys, count, pts.data(), flags.data(), refs.data(),
                                               &n, maxCorners, DT_STRAIGHTPATH_AREA_CROSSINGS)))
        return false;
    for (int i = 0; i < n; ++i) {
        corners.push_back(V(&pts[size_t(i) * 3]));
        // Detour gives the final corner a zero reference, so it repeats the area before it and
        // areas stays as long as corners.
        if (areas) areas->push_back(refs[size_t(i)] ? AreaOf(refs[size_t(i)]) : (areas->empty() ? 0 : areas->back()));
    }
    return n > 0;
}

} // namespace detail

NavigationSystem::NavigationSystem(World& world) : impl_(std::make_unique<NavImpl>()), world_(world) {
    // MeshProcess reads the link list through owner, so this must be set before a tile is built.
    impl_->process.owner = impl_.get();
    impl_->world = &world;
    const std::string file = "navigation.json";
    // A missing file is no error; one that exists but fails to load is logged and reported to the
    // world.
    if (!Resources::FullPath(file).empty() && std::filesystem::exists(Resources::FullPath(file))) {
        std::string error;
        NavigationSettings loaded;
        if (NavigationSettings::Load(file, loaded, error))
            impl_->settings = std::move(loaded);
        else {
            Log::Error(error, " (using the default navigation settings)");
            world.ReportDataFailed(error);
        }
    }
    impl_->filterMasks.push_back(NavMesh::AllAreas);
    // The hook captures this, which is why the destructor removes it.
    hook_ = world_.AddHook(FramePhase::Navigation, [this] { Update(world_.clocks().deltaTime); });
}

NavImpl& NavImpl::Of(World& world) { return *NavigationSystem::Of(world).impl_; }

NavigationSystem::~NavigationSystem() { world_.RemoveHook(hook_); }

const NavigationSettings& NavigationSystem::settings() const { return impl_->settings; }
void NavigationSystem::ApplySettings(NavigationSettings settings) {
    impl_->settings = std::move(settings);
    // Only area costs are passed on to a running crowd here; agent size and build values do not
    // alter the present mesh.
    if (impl_->crowd)
        for (size_t i = 0; i < impl_->filterMasks.size(); ++i)
            impl_->ApplyCosts(*impl_->crowd->getEditableFilter(int(i)));
}
void NavigationSystem::SetAreaCost(int area, float cost) {
    // Written as !(cost >= 1.0f) so that NaN is refused too.
    if (area < 0 || area >= int(impl_->settings.areas.size()) || !(cost >= 1.0f)) {
        Log::Error("Navigation: area cost ", cost, " for area ", area, " refused (areas 0..",
                   int(impl_->settings.areas.size()) - 1, ", costs of at least 1)");
        return;
    }
    impl_->settings.areas[size_t(area)].cost = cost;
    if (impl_->crowd)
        for (size_t i = 0; i < impl_->filterMasks.size(); ++i)
            impl_->ApplyCosts(*impl_->crowd->getEditableFilter(int(i)));
}

bool NavigationSystem::hasMesh() const { return impl_->mesh != nullptr; }
uint32_t NavigationSystem::meshVersion() const { return impl_->version; }
NavigationSystem::BuildOrigin NavigationSystem::lastBuildOrigin() const { return impl_->origin; }
std::string NavigationSystem::lastCachePath() const { return impl_->lastCachePath; }
namespace {
std::string& DefaultCacheFolder() {
    // Shared by all worlds and created on first use.
    static std::string folder;
    return folder;
}
} // namespace

void NavigationSystem::SetDefaultCacheFolder(std::string folder) { DefaultCacheFolder() = std::move(folder); }

std::string NavigationSystem::cacheFolder() const {
    if (!impl_->settings.build.cacheFolder.empty()) return impl_->settings.build.cacheFolder;
    return DefaultCacheFolder();
}

void NavigationSystem::Clear() {
    NavImpl& m = *impl_;
    // Agents and obstacles hold indices and references into the objects destroyed below, so these
    // are reset first. The lists themselves are kept, as are the links, which go into the tiles of
    // a later mesh.
    for (auto& ref : m.agents)
        if (NavMeshAgent* a = ref.Get()) a->crowdIndex_ = -1, a->onLink_ = false, a->link_ = {};
    for (auto& ref : m.obstacles)
        if (NavMeshObstacle* o = ref.Get()) o->carvedRef_ = 0;
    m.linkSlots.clear();
    // The crowd and the query point into the mesh, so they go before it.
    m.crowd.reset();
    m.query.reset();
    m.mesh.reset();
    m.cache.reset();
    m.origin = BuildOrigin::None;
    // Paths planned earlier now fail the version test in SetPath, and RemoveObstacle ignores
    // references from the old cache.
    ++m.version;
}

namespace detail {

Vector3 NavImpl::PathEndExtents() const {
    // Tighter than PlacementExtents: the default agent gets 0.52 m sideways and 0.9 m vertically.
    const float xz = std::max(0.5f, settings.agent.radius * 2);
    return {xz, std::max(0.5f, settings.agent.height * 0.5f), xz};
}

void NavImpl::AddObstacle(NavMeshObstacle& o) {
    o.carvedRef_ = 0;
    if (!cache || !o.carving) return;
    o.carvedMesh_ = version; // tried on this mesh: a failure is not retried every frame
    const Transform& t = o.transform();
    const Vector3 centre = t.TransformPoint(o.center);
    const Vector3 scale = t.lossyScale();
    const float yaw = t.eulerAngles().y;
    dtObstacleRef ref = 0;
    dtStatus status;
    // A first failure may only mean a full queue, so it is flushed and tried once more; a second
    // failure is reported as too many obstacles.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (o.shape == NavMeshObstacleShape::Box) {
            // Mirrored objects have negative scale, so absolute values are used: size 2 at scale
            // -3 gives a half extent of 3.
            const Vector3 half =
                Vector3::Scale(o.size, Vector3{std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)}) * 0.5f;
            // Detour receives the yaw negated and in radians, while carvedYaw_ keeps the
            // transform's own degrees.
            status = cache->addBoxObstacle(F(centre), F(half), -yaw * Mathf::Deg2Rad, &ref);
        } else {
            const float r = o.radius * std::max(std::abs(scale.x), std::abs(scale.z));
            const float h = o.height * std::abs(scale.y);
            // Detour places a cylinder by the centre of its base, so a 2 m obstacle is handed over
            // 1 m below its centre.
            const Vector3 base = centre - Vector3{0, h * 0.5f, 0};
            status = cache->addObstacle(F(base), r, h, &ref);
        }
        if (dtStatusSucceed(status)) break;
        FlushCache(); // the request queue was full
    }
    if (dtStatusFailed(status)) {
        Log::Warning("NavMeshObstacle on \"", o.gameObject().name(), "\": too many obstacles (",
                     settings.build.maxObstacles, ")");
        return;
    }
    o.carvedRef_ = ref;
    o.carvedAt_ = centre;
    o.carvedYaw_ = yaw;
    // Applied at once, so path queries made right after this call already see the hole.
    FlushCache();
}

void NavImpl::RemoveObstacle(NavMeshObstacle& o) {
    // A reference has meaning only in the cache that issued it; after a mesh change there is
    // nothing to take out.
    if (o.carvedRef_ && cache && o.carvedMesh_ == version) {
        cache->removeObstacle(o.carvedRef_);
        FlushCache();
    }
    o.carvedRef_ = 0;
    o.carvedMesh_ = 0;
}

} // namespace detail

void NavigationSystem::AddLink(OffMeshLink& link) {
    NavImpl& m = *impl_;
    // Dropping an existing entry first makes a repeated call an update, not a duplicate; for a
    // deactivated link it is the whole effect.
    RemoveLink(link);
    if (!link.activated) return;
    LinkEntry e;
    e.id = m.nextLinkId++;
    e.link = &link;
    // The end points are copied, so a link that moves has to be added again to take effect.
    e.start = link.startPosition();
    e.end = link.endPosition();
    e.radius = std::max(0.05f, link.radius);
    e.area = std::clamp(link.area, 0, NavigationSettings::MaxAreas - 1);
    e.biDirectional = link.biDirectional;
    link.linkId_ = e.id;
    m.links.push_back(e);
    // The entry must be in the list before this, since the rebuild reads it. The start is enough
    // because Detour stores a connection in the tile where it begins.
    m.RebuildTilesAround(e.start);
}

void NavigationSystem::RemoveLink(OffMeshLink& link) {
    NavImpl& m = *impl_;
    for (size_t i = 0; i < m.links.size(); ++i) {
        if (m.links[i].link.Get() != &link && m.links[i].id != link.linkId_) continue;
        // Copied before the erase, and taken from the entry because the link may have moved since;
        // the tile that holds the old connection is the one to rebuild.
        const Vector3 start = m.links[i].start;
        m.links.erase(m.links.begin() + std::ptrdiff_t(i));
        m.RebuildTilesAround(start);
        break;
    }
    link.linkId_ = 0;
}

void NavigationSystem::AddObstacle(NavMeshObstacle& obstacle) {
    // Clearing an earlier entry keeps the obstacle listed once. It is listed even when nothing can
    // be carved yet.
    Forget(impl_->obstacles, obstacle);
    impl_->obstacles.push_back(Ref<NavMeshObstacle>(&obstacle));
    impl_->AddObstacle(obstacle);
}

void NavigationSystem::RemoveObstacle(NavMeshObstacle& obstacle) {
    impl_->RemoveObstacle(obstacle);
    Forget(impl_->obstacles, obstacle);
}

} // namespace nh
