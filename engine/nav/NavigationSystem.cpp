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
#include "engine/nav/internal/NavImpl.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"

namespace nh {

using namespace detail;

namespace detail {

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

// Recast marks ground with area id = area index + 1 (0 is Recast's "no ground").
constexpr unsigned char RecastArea(int areaIndex, int notWalkable) {
    return areaIndex == notWalkable ? RC_NULL_AREA : static_cast<unsigned char>(areaIndex + 1);
}

void MeshProcess::process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) {
    for (int i = 0; i < params->polyCount; ++i) {
        const int index = polyAreas[i] == DT_TILECACHE_WALKABLE_AREA ? 0 : std::max(0, int(polyAreas[i]) - 1);
        polyAreas[i] = static_cast<unsigned char>(index);
        polyFlags[i] = static_cast<unsigned short>(1u << (unsigned(index) % 16u));
    }
    verts.clear(), radii.clear(), flags.clear(), areas.clear(), dirs.clear(), ids.clear();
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
    filter.setIncludeFlags(static_cast<unsigned short>(unsigned(areaMask) & 0xFFFFu));
    filter.setExcludeFlags(0);
    ApplyCosts(filter);
    return filter;
}

int NavImpl::FilterSlot(int areaMask) {
    for (size_t i = 0; i < filterMasks.size(); ++i)
        if (filterMasks[i] == areaMask) return int(i);
    if (filterMasks.size() >= size_t(DT_CROWD_MAX_QUERY_FILTER_TYPE)) {
        Log::Warning("Navigation: more than ", DT_CROWD_MAX_QUERY_FILTER_TYPE,
                     " different agent area masks; extra ones walk all areas");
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
    if (dtStatusFailed(query->findNearestPoly(F(point), F(halfExtents), &filter, &ref, nearest)) || !ref) return 0;
    onMesh = V(nearest);
    return ref;
}

Vector3 NavImpl::PlacementExtents() const {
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
    for (int i = 0; i < 4096 && !upToDate; ++i)
        if (dtStatusFailed(cache->update(0, mesh.get(), &upToDate))) break;
}

void NavImpl::RebuildTilesAround(Vector3 point) {
    if (!cache || !mesh || tileWorldSize <= 0) return;
    const int tx = int(std::floor((point.x - origin3[0]) / tileWorldSize));
    const int ty = int(std::floor((point.z - origin3[2]) / tileWorldSize));
    cache->buildNavMeshTilesAt(tx, ty, mesh.get());
}

bool NavImpl::StraightPath(Vector3 start, Vector3 end, const dtPolyRef* polys, int count, std::vector<Vector3>& corners,
                           std::vector<int>* areas) const {
    corners.clear();
    if (areas) areas->clear();
    if (!query || count <= 0) return false;
    const int maxCorners = std::max(16, count * 3 + 2);
    std::vector<float>& pts = scratchPoints;
    std::vector<unsigned char>& flags = scratchFlags;
    std::vector<dtPolyRef>& refs = scratchRefs;
    if (pts.size() < size_t(maxCorners) * 3) pts.resize(size_t(maxCorners) * 3);
    if (flags.size() < size_t(maxCorners)) flags.resize(size_t(maxCorners));
    if (refs.size() < size_t(maxCorners)) refs.resize(size_t(maxCorners));
    int n = 0;
    if (dtStatusFailed(query->findStraightPath(F(start), F(end), polys, count, pts.data(), flags.data(), refs.data(),
                                               &n, maxCorners, DT_STRAIGHTPATH_AREA_CROSSINGS)))
        return false;
    for (int i = 0; i < n; ++i) {
        corners.push_back(V(&pts[size_t(i) * 3]));
        if (areas) areas->push_back(refs[size_t(i)] ? AreaOf(refs[size_t(i)]) : (areas->empty() ? 0 : areas->back()));
    }
    return n > 0;
}

} // namespace detail

namespace {

constexpr uint32_t CacheMagic = 0x43564E4E; // "NNVC"
constexpr uint32_t CacheFormat = 1;
constexpr int LayersPerTile = 4;

uint64_t Fnv(const void* data, size_t size, uint64_t h = 1469598103934665603ull) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

struct Hasher {
    uint64_t h = 1469598103934665603ull;
    template <class T>
    void Add(const T& v) {
        h = Fnv(&v, sizeof(T), h);
    }
    void AddFloats(const std::vector<Vector3>& vs) {
        for (const Vector3& v : vs) Add(v.x), Add(v.y), Add(v.z);
    }
};

uint64_t HashInputs(const NavBuildSource& src, const NavigationSettings& s) {
    Hasher h;
    h.Add(CacheFormat);
    h.Add(s.agent.radius), h.Add(s.agent.height), h.Add(s.agent.maxClimb), h.Add(s.agent.maxSlope);
    h.Add(s.build.cellSize), h.Add(s.build.cellHeight), h.Add(s.build.tileSize), h.Add(s.build.maxObstacles);
    h.Add(s.notWalkableArea());
    h.AddFloats(src.vertices);
    for (int t : src.triangles) h.Add(t);
    for (const auto& v : src.volumes) {
        h.Add(v.center.x), h.Add(v.center.y), h.Add(v.center.z);
        h.Add(v.halfExtents.x), h.Add(v.halfExtents.y), h.Add(v.halfExtents.z);
        h.Add(v.yawDegrees), h.Add(v.area);
    }
    return h.h;
}

struct Layer {
    std::vector<unsigned char> data;
};

struct BuildConfig {
    rcConfig cfg{};
    dtTileCacheParams tc{};
    dtNavMeshParams nm{};
    int tilesW = 0, tilesH = 0;
};

bool MakeConfig(const NavBuildSource& src, const NavigationSettings& s, BuildConfig& out, std::string& error) {
    if (src.vertices.empty() || src.triangles.size() < 3) {
        error = "no geometry to build a navigation mesh from";
        return false;
    }
    Vector3 bmin = src.vertices[0], bmax = src.vertices[0];
    for (const Vector3& v : src.vertices) bmin = Vector3::Min(bmin, v), bmax = Vector3::Max(bmax, v);
    rcConfig& c = out.cfg;
    c.cs = s.build.cellSize;
    c.ch = s.build.cellHeight;
    c.walkableSlopeAngle = s.agent.maxSlope;
    c.walkableHeight = int(std::ceil(s.agent.height / c.ch));
    c.walkableClimb = int(std::floor(s.agent.maxClimb / c.ch));
    c.walkableRadius = int(std::ceil(s.agent.radius / c.cs));
    c.maxEdgeLen = int(12.0f / c.cs);
    c.maxSimplificationError = 1.3f;
    c.minRegionArea = 8 * 8;
    c.mergeRegionArea = 20 * 20;
    c.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    c.tileSize = s.build.tileSize;
    c.borderSize = c.walkableRadius + 3;
    c.width = c.tileSize + c.borderSize * 2;
    c.height = c.tileSize + c.borderSize * 2;
    c.detailSampleDist = c.cs * 6;
    c.detailSampleMaxError = c.ch;
    if (c.width > 255) {
        error = Str("tile of ", c.width, " cells (tileSize plus the agent radius border) exceeds 255");
        return false;
    }
    bmin.y -= 0.1f, bmax.y += s.agent.height;
    rcVcopy(c.bmin, F(bmin));
    rcVcopy(c.bmax, F(bmax));
    int gw = 0, gh = 0;
    rcCalcGridSize(c.bmin, c.bmax, c.cs, &gw, &gh);
    out.tilesW = (gw + c.tileSize - 1) / c.tileSize;
    out.tilesH = (gh + c.tileSize - 1) / c.tileSize;
    if (out.tilesW * out.tilesH > 16384) {
        error = Str("navigation mesh of ", out.tilesW, " x ", out.tilesH, " tiles is too large");
        return false;
    }
    dtTileCacheParams& tc = out.tc;
    rcVcopy(tc.orig, c.bmin);
    tc.cs = c.cs;
    tc.ch = c.ch;
    tc.width = c.tileSize;
    tc.height = c.tileSize;
    tc.walkableHeight = s.agent.height;
    tc.walkableRadius = s.agent.radius;
    tc.walkableClimb = s.agent.maxClimb;
    tc.maxSimplificationError = c.maxSimplificationError;
    tc.maxTiles = out.tilesW * out.tilesH * LayersPerTile;
    tc.maxObstacles = s.build.maxObstacles;

    dtNavMeshParams& nm = out.nm;
    rcVcopy(nm.orig, c.bmin);
    nm.tileWidth = c.tileSize * c.cs;
    nm.tileHeight = c.tileSize * c.cs;
    const int tileBits = std::min(int(dtIlog2(dtNextPow2(unsigned(tc.maxTiles)))), 14);
    nm.maxTiles = 1 << tileBits;
    nm.maxPolys = 1 << (22 - tileBits);
    return true;
}

// One tile's layers, rasterised from the triangles that touch it (plus its border).
bool RasterizeTile(const NavBuildSource& src, const std::vector<unsigned char>& triAreas, const NavigationSettings& s,
                   const BuildConfig& bc, dtTileCacheCompressor& comp, int tx, int ty, std::vector<Layer>& out) {
    rcContext ctx(false);
    rcConfig c = bc.cfg;
    const float tcs = c.tileSize * c.cs;
    c.bmin[0] = bc.cfg.bmin[0] + tx * tcs - c.borderSize * c.cs;
    c.bmin[2] = bc.cfg.bmin[2] + ty * tcs - c.borderSize * c.cs;
    c.bmax[0] = bc.cfg.bmin[0] + (tx + 1) * tcs + c.borderSize * c.cs;
    c.bmax[2] = bc.cfg.bmin[2] + (ty + 1) * tcs + c.borderSize * c.cs;

    std::vector<int> tris;
    std::vector<unsigned char> areas;
    const size_t triCount = src.triangles.size() / 3;
    for (size_t t = 0; t < triCount; ++t) {
        const Vector3& a = src.vertices[size_t(src.triangles[t * 3])];
        const Vector3& b = src.vertices[size_t(src.triangles[t * 3 + 1])];
        const Vector3& d = src.vertices[size_t(src.triangles[t * 3 + 2])];
        const float minX = std::min({a.x, b.x, d.x}), maxX = std::max({a.x, b.x, d.x});
        const float minZ = std::min({a.z, b.z, d.z}), maxZ = std::max({a.z, b.z, d.z});
        if (maxX < c.bmin[0] || minX > c.bmax[0] || maxZ < c.bmin[2] || minZ > c.bmax[2]) continue;
        tris.insert(tris.end(), {src.triangles[t * 3], src.triangles[t * 3 + 1], src.triangles[t * 3 + 2]});
        areas.push_back(triAreas[t]);
    }
    if (tris.empty()) return true;

    std::unique_ptr<rcHeightfield, void (*)(rcHeightfield*)> solid(rcAllocHeightfield(), rcFreeHeightField);
    std::unique_ptr<rcCompactHeightfield, void (*)(rcCompactHeightfield*)> chf(rcAllocCompactHeightfield(),
                                                                               rcFreeCompactHeightfield);
    std::unique_ptr<rcHeightfieldLayerSet, void (*)(rcHeightfieldLayerSet*)> lset(rcAllocHeightfieldLayerSet(),
                                                                                  rcFreeHeightfieldLayerSet);
    if (!solid || !chf || !lset) return false;
    if (!rcCreateHeightfield(&ctx, *solid, c.width, c.height, c.bmin, c.bmax, c.cs, c.ch)) return false;
    if (!rcRasterizeTriangles(&ctx, &src.vertices[0].x, int(src.vertices.size()), tris.data(), areas.data(),
                              int(areas.size()), *solid, c.walkableClimb))
        return false;
    rcFilterLowHangingWalkableObstacles(&ctx, c.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, c.walkableHeight, c.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, c.walkableHeight, *solid);
    if (!rcBuildCompactHeightfield(&ctx, c.walkableHeight, c.walkableClimb, *solid, *chf)) return false;
    if (!rcErodeWalkableArea(&ctx, c.walkableRadius, *chf)) return false;
    const int notWalkable = s.notWalkableArea();
    for (const auto& v : src.volumes) {
        const float yaw = v.yawDegrees * Mathf::Deg2Rad;
        const float cs = std::cos(yaw), sn = std::sin(yaw);
        float verts[12];
        const float sx[4] = {-1, 1, 1, -1}, sz[4] = {-1, -1, 1, 1};
        for (int i = 0; i < 4; ++i) {
            const float lx = sx[i] * v.halfExtents.x, lz = sz[i] * v.halfExtents.z;
            verts[i * 3] = v.center.x + lx * cs + lz * sn;
            verts[i * 3 + 1] = v.center.y;
            verts[i * 3 + 2] = v.center.z - lx * sn + lz * cs;
        }
        rcMarkConvexPolyArea(&ctx, verts, 4, v.center.y - v.halfExtents.y, v.center.y + v.halfExtents.y,
                             RecastArea(v.area, notWalkable), *chf);
    }
    if (!rcBuildHeightfieldLayers(&ctx, *chf, c.borderSize, c.walkableHeight, *lset)) return false;
    for (int i = 0; i < std::min(lset->nlayers, LayersPerTile); ++i) {
        const rcHeightfieldLayer& layer = lset->layers[i];
        dtTileCacheLayerHeader header{};
        header.magic = DT_TILECACHE_MAGIC;
        header.version = DT_TILECACHE_VERSION;
        header.tx = tx;
        header.ty = ty;
        header.tlayer = i;
        dtVcopy(header.bmin, layer.bmin);
        dtVcopy(header.bmax, layer.bmax);
        header.width = static_cast<unsigned char>(layer.width);
        header.height = static_cast<unsigned char>(layer.height);
        header.minx = static_cast<unsigned char>(layer.minx);
        header.maxx = static_cast<unsigned char>(layer.maxx);
        header.miny = static_cast<unsigned char>(layer.miny);
        header.maxy = static_cast<unsigned char>(layer.maxy);
        header.hmin = static_cast<unsigned short>(layer.hmin);
        header.hmax = static_cast<unsigned short>(layer.hmax);
        unsigned char* data = nullptr;
        int size = 0;
        if (dtStatusFailed(dtBuildTileCacheLayer(&comp, &header, layer.heights, layer.areas, layer.cons, &data, &size)))
            return false;
        out.push_back({std::vector<unsigned char>(data, data + size)});
        dtFree(data);
    }
    return true;
}

void PutBytes(std::string& out, const void* data, size_t size) { out.append(static_cast<const char*>(data), size); }
template <class T>
void Put(std::string& out, const T& v) {
    PutBytes(out, &v, sizeof(T));
}
struct ByteReader {
    const std::string& in;
    size_t at = 0;
    template <class T>
    bool Get(T& v) {
        if (in.size() - at < sizeof(T)) return false;
        std::memcpy(&v, in.data() + at, sizeof(T));
        at += sizeof(T);
        return true;
    }
};

// Areas come from the triangles' facing; closed shapes were emitted with outward windings.
std::vector<unsigned char> TriangleAreas(const NavBuildSource& src, const NavigationSettings& s) {
    const float minUp = std::cos(s.agent.maxSlope * Mathf::Deg2Rad);
    const size_t n = src.triangles.size() / 3;
    std::vector<unsigned char> areas(n, RC_NULL_AREA);
    for (size_t t = 0; t < n; ++t) {
        const Vector3& a = src.vertices[size_t(src.triangles[t * 3])];
        const Vector3 normal = Vector3::Cross(src.vertices[size_t(src.triangles[t * 3 + 1])] - a,
                                              src.vertices[size_t(src.triangles[t * 3 + 2])] - a)
                                   .normalized();
        if (normal.y > minUp) areas[t] = RecastArea(0, -1);
    }
    return areas;
}

void AddShapeRing(NavBuildSource& src, const Transform& t, Vector3 localCenter, float radius, float halfLine) {
    // An upright capsule (a sphere when halfLine is 0) as rings of eight; OrientOutward fixes the winding.
    constexpr int Sides = 8, Steps = 4;
    std::vector<std::pair<int, int>> rings; // first vertex, vertex count
    auto ring = [&](float y, float r) {
        const int start = int(src.vertices.size());
        if (r <= radius * 1e-3f) {
            src.vertices.push_back(t.TransformPoint(localCenter + Vector3{0, y, 0}));
            rings.emplace_back(start, 1);
            return;
        }
        for (int i = 0; i < Sides; ++i) {
            const float a = Mathf::PI * 2 * float(i) / Sides;
            src.vertices.push_back(t.TransformPoint(localCenter + Vector3{std::cos(a) * r, y, std::sin(a) * r}));
        }
        rings.emplace_back(start, Sides);
    };
    for (int i = 0; i <= Steps; ++i) {
        const float phi = -Mathf::PI * 0.5f + Mathf::PI * 0.5f * float(i) / Steps;
        ring(-halfLine + std::sin(phi) * radius, std::cos(phi) * radius);
    }
    for (int i = halfLine > 0 ? 0 : 1; i <= Steps; ++i) {
        const float phi = Mathf::PI * 0.5f * float(i) / Steps;
        ring(halfLine + std::sin(phi) * radius, std::cos(phi) * radius);
    }
    for (size_t r = 0; r + 1 < rings.size(); ++r) {
        const auto [a0, na] = rings[r];
        const auto [b0, nb] = rings[r + 1];
        for (int i = 0; i < Sides; ++i) {
            const int j = (i + 1) % Sides;
            const int ai = a0 + (na == 1 ? 0 : i), aj = a0 + (na == 1 ? 0 : j);
            const int bi = b0 + (nb == 1 ? 0 : i), bj = b0 + (nb == 1 ? 0 : j);
            if (na != 1) src.triangles.insert(src.triangles.end(), {ai, aj, bi});
            if (nb != 1) src.triangles.insert(src.triangles.end(), {aj, bj, bi});
        }
    }
}

// Makes every triangle from `firstTri` on face away from `centre`.
void OrientOutward(NavBuildSource& src, size_t firstTri, Vector3 centre) {
    for (size_t t = firstTri; t * 3 + 2 < src.triangles.size(); ++t) {
        int* tri = &src.triangles[t * 3];
        const Vector3 a = src.vertices[size_t(tri[0])], b = src.vertices[size_t(tri[1])],
                      c = src.vertices[size_t(tri[2])];
        const Vector3 n = Vector3::Cross(b - a, c - a);
        if (Vector3::Dot(n, (a + b + c) / 3.0f - centre) < 0) std::swap(tri[1], tri[2]);
    }
}

} // namespace

void NavBuildSource::AddBox(Vector3 center, Vector3 size, Quaternion rotation) {
    const int base = int(vertices.size());
    const Vector3 h = size * 0.5f;
    for (int i = 0; i < 8; ++i)
        vertices.push_back(center +
                           rotation * Vector3{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z});
    static const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    const size_t first = triangles.size() / 3;
    for (const auto& f : faces)
        triangles.insert(triangles.end(),
                         {base + f[0], base + f[1], base + f[2], base + f[0], base + f[2], base + f[3]});
    OrientOutward(*this, first, center);
}

NavigationSystem::NavigationSystem(World& world) : impl_(std::make_unique<NavImpl>()), world_(world) {
    impl_->process.owner = impl_.get();
    impl_->world = &world;
    const std::string file = "navigation.json";
    if (!Resources::FullPath(file).empty() && std::filesystem::exists(Resources::FullPath(file))) {
        std::string error;
        NavigationSettings loaded;
        if (NavigationSettings::Load(file, loaded, error))
            impl_->settings = std::move(loaded);
        else
            Log::Error(error, " (using the default navigation settings)");
    }
    impl_->filterMasks.push_back(NavMesh::AllAreas);
    hook_ = world_.AddHook(FramePhase::Navigation, [this] { Update(world_.clocks().deltaTime); });
}

NavigationSystem::~NavigationSystem() { world_.RemoveHook(hook_); }

const NavigationSettings& NavigationSystem::settings() const { return impl_->settings; }
void NavigationSystem::ApplySettings(NavigationSettings settings) {
    impl_->settings = std::move(settings);
    if (impl_->crowd)
        for (size_t i = 0; i < impl_->filterMasks.size(); ++i)
            impl_->ApplyCosts(*impl_->crowd->getEditableFilter(int(i)));
}
void NavigationSystem::SetAreaCost(int area, float cost) {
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
    static std::string folder;
    return folder;
}
} // namespace

void NavigationSystem::SetDefaultCacheFolder(std::string folder) { DefaultCacheFolder() = std::move(folder); }

std::string NavigationSystem::cacheFolder() const {
    if (!impl_->settings.build.cacheFolder.empty()) return impl_->settings.build.cacheFolder;
    return DefaultCacheFolder();
}

NavBuildSource NavigationSystem::CollectScene(uint32_t layerMask) {
    NavBuildSource src;
    World::Current().ForEachObjectInSceneOrder(false, [&](const GameObject& go) {
        if (!go.activeInHierarchy()) return true;
        const Transform& t = const_cast<GameObject&>(go).transform();
        if (layerMask & (1u << (unsigned(go.layer()) & 31u))) {
            for (Collider* c : go.GetComponents<Collider>()) {
                if (!c->enabled() || c->isTrigger()) continue;
                if (Rigidbody* body = c->attachedRigidbody(); body && !body->isKinematic()) continue;
                const size_t firstTri = src.triangles.size() / 3;
                switch (c->shape()) {
                case ColliderShape::Box: {
                    auto* box = static_cast<BoxCollider*>(c);
                    const int base = int(src.vertices.size());
                    const Vector3 h = box->size() * 0.5f;
                    for (int i = 0; i < 8; ++i)
                        src.vertices.push_back(t.TransformPoint(
                            box->center() + Vector3{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z}));
                    static const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                                    {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
                    for (const auto& f : faces)
                        src.triangles.insert(src.triangles.end(), {base + f[0], base + f[1], base + f[2], base + f[0],
                                                                   base + f[2], base + f[3]});
                    OrientOutward(src, firstTri, t.TransformPoint(box->center()));
                    break;
                }
                case ColliderShape::Sphere: {
                    auto* sphere = static_cast<SphereCollider*>(c);
                    AddShapeRing(src, t, sphere->center(), sphere->radius(), 0);
                    OrientOutward(src, firstTri, t.TransformPoint(sphere->center()));
                    break;
                }
                case ColliderShape::Capsule: {
                    auto* capsule = static_cast<CapsuleCollider*>(c);
                    const float half = std::max(0.0f, capsule->height() * 0.5f - capsule->radius());
                    AddShapeRing(src, t, capsule->center(), capsule->radius(), half);
                    OrientOutward(src, firstTri, t.TransformPoint(capsule->center()));
                    break;
                }
                case ColliderShape::Mesh: {
                    auto* mesh = static_cast<MeshCollider*>(c);
                    const int base = int(src.vertices.size());
                    const int count = int(mesh->vertices().size());
                    for (const Vector3& v : mesh->vertices()) src.vertices.push_back(t.TransformPoint(v));
                    const auto& tris = mesh->triangles();
                    // Either winding may face up: both sides are offered and the rasteriser keeps the ground.
                    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
                        if (std::min({tris[i], tris[i + 1], tris[i + 2]}) < 0 ||
                            std::max({tris[i], tris[i + 1], tris[i + 2]}) >= count)
                            continue;
                        src.triangles.insert(src.triangles.end(),
                                             {base + tris[i], base + tris[i + 1], base + tris[i + 2], base + tris[i],
                                              base + tris[i + 2], base + tris[i + 1]});
                    }
                    break;
                }
                }
            }
        }
        for (NavMeshModifierVolume* v : go.GetComponents<NavMeshModifierVolume>()) {
            if (!v->enabled()) continue;
            const Vector3 s = t.lossyScale();
            src.volumes.push_back({t.TransformPoint(v->center),
                                   Vector3::Scale(v->size, Vector3{std::abs(s.x), std::abs(s.y), std::abs(s.z)}) * 0.5f,
                                   t.eulerAngles().y, v->area});
        }
        return true;
    });
    return src;
}

bool NavigationSystem::BuildFromScene(uint32_t layerMask, NavCache cache, std::string* error) {
    return Build(CollectScene(layerMask), cache, error);
}

void NavigationSystem::Clear() {
    NavImpl& m = *impl_;
    for (auto& ref : m.agents)
        if (NavMeshAgent* a = ref.Get()) a->crowdIndex_ = -1, a->onLink_ = false, a->link_ = {};
    for (auto& ref : m.obstacles)
        if (NavMeshObstacle* o = ref.Get()) o->carvedRef_ = 0;
    m.crowd.reset();
    m.query.reset();
    m.mesh.reset();
    m.cache.reset();
    m.origin = BuildOrigin::None;
    ++m.version;
}

namespace {

bool LoadCache(const std::string& path, uint64_t hash, const BuildConfig& expect, std::vector<Layer>& layers,
               std::string& why) {
    std::string bytes, error;
    if (!Resources::ReadFile(path, bytes, error)) {
        why = error;
        return false;
    }
    ByteReader r{bytes};
    uint32_t magic = 0, format = 0;
    uint64_t fileHash = 0, check = 0;
    uint32_t count = 0;
    if (!r.Get(magic) || !r.Get(format) || !r.Get(fileHash) || !r.Get(check) || !r.Get(count))
        return why = "truncated header", false;
    if (magic != CacheMagic || format != CacheFormat) return why = "not a navigation cache of this version", false;
    if (fileHash != hash) return why = "made from other inputs", false;
    if (Fnv(bytes.data() + r.at, bytes.size() - r.at) != check) return why = "checksum mismatch", false;
    if (count > uint32_t(expect.tc.maxTiles)) return why = "too many tiles", false;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t size = 0;
        if (!r.Get(size) || size < sizeof(dtTileCacheLayerHeader) || bytes.size() - r.at < size)
            return why = "truncated tile", false;
        Layer layer{std::vector<unsigned char>(bytes.begin() + std::ptrdiff_t(r.at),
                                               bytes.begin() + std::ptrdiff_t(r.at + size))};
        r.at += size;
        dtTileCacheLayerHeader h;
        std::memcpy(&h, layer.data.data(), sizeof h);
        const size_t grid = size_t(h.width) * h.height;
        if (h.magic != DT_TILECACHE_MAGIC || h.version != DT_TILECACHE_VERSION || h.tx < 0 || h.ty < 0 ||
            h.tx >= expect.tilesW || h.ty >= expect.tilesH || h.tlayer < 0 || h.tlayer >= LayersPerTile ||
            h.width > expect.cfg.width || h.height > expect.cfg.height ||
            size - dtAlign4(sizeof(dtTileCacheLayerHeader)) != grid * 3)
            return why = Str("tile ", i, " is malformed"), false;
        layers.push_back(std::move(layer));
    }
    if (r.at != bytes.size()) return why = "trailing bytes", false;
    return true;
}

void WriteCache(const std::string& folder, const std::string& path, uint64_t hash, const std::vector<Layer>& layers) {
    std::string payload;
    Put(payload, uint32_t(layers.size()));
    for (const Layer& l : layers) {
        Put(payload, uint32_t(l.data.size()));
        PutBytes(payload, l.data.data(), l.data.size());
    }
    std::string file;
    Put(file, CacheMagic);
    Put(file, CacheFormat);
    Put(file, hash);
    Put(file, Fnv(payload.data() + sizeof(uint32_t), payload.size() - sizeof(uint32_t)));
    file += payload;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(file.data(), std::streamsize(file.size()));
        if (!out) {
            Log::Warning("Navigation: could not write the mesh cache ", temp);
            return;
        }
    }
    std::filesystem::rename(temp, path, ec);
    if (ec) Log::Warning("Navigation: could not write the mesh cache ", path, ": ", ec.message());
}

} // namespace

bool NavigationSystem::Build(const NavBuildSource& source, NavCache cacheUse, std::string* errorOut) {
    NavImpl& m = *impl_;
    std::string error;
    auto fail = [&](std::string text) {
        if (errorOut) *errorOut = text;
        Log::Error("Navigation: ", text);
        return false;
    };
    for (int t : source.triangles)
        if (t < 0 || size_t(t) >= source.vertices.size()) return fail("a triangle names a vertex that does not exist");
    BuildConfig bc;
    if (!MakeConfig(source, m.settings, bc, error)) return fail(error);

    const uint64_t hash = HashInputs(source, m.settings);
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.navcache", static_cast<unsigned long long>(hash));
    const std::string folder = cacheFolder();
    if (folder.empty()) cacheUse = NavCache::Off;
    const std::string path = folder.empty() ? std::string() : folder + "/" + name;

    std::vector<Layer> layers;
    BuildOrigin origin = BuildOrigin::Built;
    if (cacheUse == NavCache::Use && std::filesystem::exists(path)) {
        std::string why;
        if (LoadCache(path, hash, bc, layers, why))
            origin = BuildOrigin::Cache;
        else {
            Log::Warning("Navigation: ignoring the mesh cache ", path, " (", why, "); rebuilding");
            layers.clear();
        }
    }
    if (origin == BuildOrigin::Built) {
        const std::vector<unsigned char> areas = TriangleAreas(source, m.settings);
        for (int ty = 0; ty < bc.tilesH; ++ty)
            for (int tx = 0; tx < bc.tilesW; ++tx)
                if (!RasterizeTile(source, areas, m.settings, bc, m.compressor, tx, ty, layers))
                    return fail(Str("building tile ", tx, ",", ty, " failed"));
    }

    Clear();
    std::unique_ptr<dtTileCache, DtFree> cache(dtAllocTileCache());
    std::unique_ptr<dtNavMesh, DtFree> mesh(dtAllocNavMesh());
    std::unique_ptr<dtNavMeshQuery, DtFree> query(dtAllocNavMeshQuery());
    std::unique_ptr<dtCrowd, DtFree> crowd(dtAllocCrowd());
    if (!cache || !mesh || !query || !crowd) return fail("out of memory");
    if (dtStatusFailed(cache->init(&bc.tc, &m.alloc, &m.compressor, &m.process)))
        return fail("tile cache set-up failed");
    if (dtStatusFailed(mesh->init(&bc.nm))) return fail("mesh set-up failed");
    for (Layer& l : layers) {
        auto* data = static_cast<unsigned char*>(dtAlloc(l.data.size(), DT_ALLOC_PERM));
        std::memcpy(data, l.data.data(), l.data.size());
        if (dtStatusFailed(cache->addTile(data, int(l.data.size()), DT_COMPRESSEDTILE_FREE_DATA, nullptr))) {
            dtFree(data);
            return fail("a mesh tile was refused");
        }
    }
    // Links are placed as the tiles are made, so gather the enabled ones first.
    m.links.erase(std::remove_if(m.links.begin(), m.links.end(), [](const LinkEntry& e) { return !e.link.Get(); }),
                  m.links.end());
    for (int ty = 0; ty < bc.tilesH; ++ty)
        for (int tx = 0; tx < bc.tilesW; ++tx) cache->buildNavMeshTilesAt(tx, ty, mesh.get());
    if (dtStatusFailed(query->init(mesh.get(), m.settings.build.maxNodes))) return fail("query set-up failed");
    if (!crowd->init(m.settings.build.maxAgents, std::max(2.0f, m.settings.agent.radius * 4), mesh.get()))
        return fail("crowd set-up failed");

    dtObstacleAvoidanceParams params;
    std::memcpy(&params, crowd->getObstacleAvoidanceParams(0), sizeof params);
    const unsigned char quality[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
    for (int i = 0; i < 4; ++i) {
        params.velBias = 0.5f;
        params.adaptiveDivs = quality[i][0];
        params.adaptiveRings = quality[i][1];
        params.adaptiveDepth = quality[i][2];
        crowd->setObstacleAvoidanceParams(i, &params);
    }
    for (size_t i = 0; i < m.filterMasks.size(); ++i) *crowd->getEditableFilter(int(i)) = m.Filter(m.filterMasks[i]);

    m.cache = std::move(cache);
    m.mesh = std::move(mesh);
    m.query = std::move(query);
    m.crowd = std::move(crowd);
    m.tileWorldSize = bc.nm.tileWidth;
    dtVcopy(m.origin3, bc.nm.orig);
    m.origin = origin;
    m.lastCachePath = path;
    ++m.version;
    if (origin == BuildOrigin::Built && cacheUse != NavCache::Off) WriteCache(folder, path, hash, layers);

    for (auto& ref : m.obstacles)
        if (NavMeshObstacle* o = ref.Get()) m.AddObstacle(*o);
    for (auto& ref : m.agents)
        if (NavMeshAgent* a = ref.Get(); a && a->isActiveAndEnabled()) m.Seat(*a, a->transform().position());
    return true;
}

namespace detail {

Vector3 NavImpl::PathEndExtents() const {
    const float xz = std::max(0.5f, settings.agent.radius * 2);
    return {xz, std::max(0.5f, settings.agent.height * 0.5f), xz};
}

dtCrowdAgentParams NavImpl::Params(const NavMeshAgent& a, bool halt) const {
    dtCrowdAgentParams p{};
    p.radius = std::max(0.01f, a.radius);
    p.height = std::max(0.01f, a.height);
    p.maxAcceleration = std::max(0.0f, a.acceleration);
    p.maxSpeed = halt ? 0.0f : std::max(0.0f, a.speed);
    p.collisionQueryRange = p.radius * 12;
    p.pathOptimizationRange = p.radius * 30;
    p.separationWeight = 2;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_SEPARATION;
    if (a.obstacleAvoidanceType != ObstacleAvoidanceType::NoObstacleAvoidance) {
        p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
        p.obstacleAvoidanceType = static_cast<unsigned char>(int(a.obstacleAvoidanceType) - 1);
    }
    p.queryFilterType = static_cast<unsigned char>(a.filterSlot_);
    return p;
}

bool NavImpl::Seat(NavMeshAgent& a, Vector3 at) {
    Unseat(a);
    a.seatedMesh_ = version;
    if (!crowd) return false;
    a.filterSlot_ = FilterSlot(a.areaMask);
    Vector3 onMesh;
    if (!Nearest(at, PlacementExtents(), Filter(a.areaMask), onMesh)) {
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
    if (a.hasDestination_) RequestDestination(a);
    return true;
}

void NavImpl::Unseat(NavMeshAgent& a) {
    if (a.crowdIndex_ >= 0 && crowd) crowd->removeAgent(a.crowdIndex_);
    a.crowdIndex_ = -1;
}

void NavImpl::RequestDestination(NavMeshAgent& a) {
    if (a.crowdIndex_ < 0 || !crowd) return;
    Vector3 onMesh;
    const dtPolyRef ref = Nearest(a.destination_, PlacementExtents(), Filter(a.areaMask), onMesh);
    if (ref)
        crowd->requestMoveTarget(a.crowdIndex_, ref, F(onMesh));
    else
        crowd->resetMoveTarget(a.crowdIndex_);
}

float NavImpl::Remaining(const NavMeshAgent& a) const {
    if (a.crowdIndex_ < 0 || !crowd) return Mathf::Infinity;
    const dtCrowdAgent* ag = crowd->getAgent(a.crowdIndex_);
    if (ag->targetState != DT_CROWDAGENT_TARGET_VALID || ag->targetReplan) return Mathf::Infinity;
    std::vector<Vector3>& corners = scratchCorners;
    const Vector3 pos = V(ag->npos);
    if (!StraightPath(pos, V(ag->corridor.getTarget()), ag->corridor.getPath(), ag->corridor.getPathCount(), corners,
                      nullptr))
        return Mathf::Infinity;
    float length = 0;
    Vector3 prev = pos;
    for (const Vector3& c : corners) length += Vector3::Distance(prev, c), prev = c;
    return length;
}

void NavImpl::Complete(NavMeshAgent& a) {
    if (!a.onLink_) return;
    const Vector3 end = a.link_.endPos;
    a.onLink_ = false;
    a.link_ = {};
    a.linkProgress_ = 0;
    if (a.updatePosition) a.transform().SetPosition(end);
    Seat(a, end);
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
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (o.shape == NavMeshObstacleShape::Box) {
            const Vector3 half =
                Vector3::Scale(o.size, Vector3{std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)}) * 0.5f;
            status = cache->addBoxObstacle(F(centre), F(half), -yaw * Mathf::Deg2Rad, &ref);
        } else {
            const float r = o.radius * std::max(std::abs(scale.x), std::abs(scale.z));
            const float h = o.height * std::abs(scale.y);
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
    FlushCache();
}

void NavImpl::RemoveObstacle(NavMeshObstacle& o) {
    if (o.carvedRef_ && cache && o.carvedMesh_ == version) {
        cache->removeObstacle(o.carvedRef_);
        FlushCache();
    }
    o.carvedRef_ = 0;
    o.carvedMesh_ = 0;
}

} // namespace detail

template <class T>
static void Forget(std::vector<Ref<T>>& list, T& item) {
    list.erase(std::remove_if(list.begin(), list.end(), [&](const Ref<T>& r) { return !r.Get() || r.Get() == &item; }),
               list.end());
}

void NavigationSystem::AddAgent(NavMeshAgent& agent) {
    Forget(impl_->agents, agent);
    impl_->agents.push_back(Ref<NavMeshAgent>(&agent));
    impl_->Seat(agent, agent.transform().position());
}

void NavigationSystem::RemoveAgent(NavMeshAgent& agent) {
    impl_->Unseat(agent);
    agent.onLink_ = false;
    agent.link_ = {};
    Forget(impl_->agents, agent);
}

void NavigationSystem::AddLink(OffMeshLink& link) {
    NavImpl& m = *impl_;
    RemoveLink(link);
    if (!link.activated) return;
    LinkEntry e;
    e.id = m.nextLinkId++;
    e.link = &link;
    e.start = link.startPosition();
    e.end = link.endPosition();
    e.radius = std::max(0.05f, link.radius);
    e.area = std::clamp(link.area, 0, NavigationSettings::MaxAreas - 1);
    e.biDirectional = link.biDirectional;
    link.linkId_ = e.id;
    m.links.push_back(e);
    m.RebuildTilesAround(e.start);
}

void NavigationSystem::RemoveLink(OffMeshLink& link) {
    NavImpl& m = *impl_;
    for (size_t i = 0; i < m.links.size(); ++i) {
        if (m.links[i].link.Get() != &link && m.links[i].id != link.linkId_) continue;
        const Vector3 start = m.links[i].start;
        m.links.erase(m.links.begin() + std::ptrdiff_t(i));
        m.RebuildTilesAround(start);
        break;
    }
    link.linkId_ = 0;
}

void NavigationSystem::AddObstacle(NavMeshObstacle& obstacle) {
    Forget(impl_->obstacles, obstacle);
    impl_->obstacles.push_back(Ref<NavMeshObstacle>(&obstacle));
    impl_->AddObstacle(obstacle);
}

void NavigationSystem::RemoveObstacle(NavMeshObstacle& obstacle) {
    impl_->RemoveObstacle(obstacle);
    Forget(impl_->obstacles, obstacle);
}

void NavigationSystem::Update(float dt) {
    NavImpl& m = *impl_;
    for (auto& ref : m.obstacles) {
        NavMeshObstacle* o = ref.Get();
        if (!o) continue;
        const Transform& t = o->transform();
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
            if (!a->autoTraverseOffMeshLink) continue;
            const float length = std::max(0.01f, Vector3::Distance(a->link_.startPos, a->link_.endPos));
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
        if (flat > 1e-3f || std::abs(body.y - seat.y) > m.settings.agent.maxClimb + 0.5f) {
            const dtQueryFilter* filter = m.crowd->getFilter(ag->params.queryFilterType);
            if (flat < std::max(1.0f, a->radius * 2) && std::abs(body.y - seat.y) < m.settings.agent.height &&
                ag->corridor.movePosition(F(body), m.query.get(), filter)) {
                dtVcopy(ag->npos, ag->corridor.getPos());
            } else {
                const Vector3 keep = body;
                if (!m.Seat(*a, keep)) continue;
                ag = m.crowd->getEditableAgent(a->crowdIndex_);
            }
        }
        a->filterSlot_ = m.FilterSlot(a->areaMask);
        dtCrowdAgentParams params = m.Params(*a, a->isStopped_);
        if (a->stoppingDistance > 0 && a->hasDestination_) {
            // Brakes so as to come to rest at the stopping distance.
            const float left = m.Remaining(*a) - a->stoppingDistance;
            if (std::isfinite(left))
                params.maxSpeed =
                    std::min(params.maxSpeed, std::sqrt(2 * params.maxAcceleration * std::max(0.0f, left)));
        }
        m.crowd->updateAgentParameters(a->crowdIndex_, &params);
        dtPolyRef linkPoly = 0;
        if (ag->ncorners > 0 && (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_OFFMESH_CONNECTION))
            linkPoly = ag->cornerPolys[ag->ncorners - 1];
        seated.push_back({a, V(ag->npos), linkPoly});
    }

    m.crowd->update(dt, nullptr);

    for (const Pre& pre : seated) {
        NavMeshAgent* a = pre.agent;
        if (a->crowdIndex_ < 0) continue;
        const dtCrowdAgent* ag = m.crowd->getAgent(a->crowdIndex_);
        if (ag->state == DT_CROWDAGENT_STATE_OFFMESH) {
            const dtOffMeshConnection* con = pre.linkPoly ? m.mesh->getOffMeshConnectionByRef(pre.linkPoly) : nullptr;
            OffMeshLinkData data;
            data.valid = true;
            if (con) {
                const Vector3 a0 = V(&con->pos[0]), b0 = V(&con->pos[3]);
                const bool fromStart = Vector3::Distance(pre.position, a0) <= Vector3::Distance(pre.position, b0);
                data.startPos = fromStart ? a0 : b0;
                data.endPos = fromStart ? b0 : a0;
                for (const LinkEntry& e : m.links)
                    if (e.id == con->userId) data.offMeshLink = e.link;
            } else {
                data.startPos = pre.position;
                data.endPos = V(ag->corridor.getPos());
            }
            m.Unseat(*a);
            a->onLink_ = true;
            a->link_ = data;
            a->linkProgress_ = 0;
            if (a->updatePosition) a->transform().SetPosition(pre.position);
            continue;
        }
        if (a->updatePosition) a->transform().SetPosition(V(ag->npos));
        const Vector3 vel = V(ag->vel);
        if (a->updateRotation && Vector2{vel.x, vel.z}.magnitude() > 0.05f) {
            Transform& t = a->transform();
            t.SetRotation(Quaternion::RotateTowards(t.rotation(), Quaternion::LookRotation(Vector3{vel.x, 0, vel.z}),
                                                    a->angularSpeed * dt));
        }
    }
}

} // namespace nh
