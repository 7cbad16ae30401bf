/*
 * Builds the tiled navigation mesh with Recast and Detour. CollectScene turns colliders and
 * modifier volumes into plain triangles and boxes; Build checks them, derives the settings, and
 * gets compressed tile layers from a cache file or by rasterising each tile. The layers go into a
 * tile cache that produces the mesh, and a query and a crowd are made on top of it. The new
 * objects are held locally until all of them are ready, then handed to the shared NavImpl, after
 * which obstacles and agents are put back.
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

namespace {

// Chains the raw bytes of each value into one running hash, so the order of the Add calls is part
// of the result.
struct Hasher {
    uint64_t h = 1469598103934665603ull;
    template <class T>
    void Add(const T& v) {
        h = Fnv(&v, sizeof(T), h);
    }
    void AddFloats(const std::vector<Vector3>& vs) {
        // Goes component by component, so only the three floats count and not the layout of
        // Vector3.
        for (const Vector3& v : vs) Add(v.x), Add(v.y), Add(v.z);
    }
};

// Covers what shapes the stored layers: agent and grid settings, geometry and volumes. A setting
// that alters rasterising must be added here, or an old cache file would still match. maxNodes and
// maxAgents stay out because they are applied only after the layers exist.
uint64_t HashInputs(const NavBuildSource& src, const NavigationSettings& s) {
    Hasher h;
    // Hashing the format number gives caches of another format a different file name.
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

} // namespace

// Derives three sets of parameters from the settings and the bounds of the geometry: Recast's in
// cells, and the tile cache's and mesh's largely in world units. Returns false with a reason in
// `error` when there is no geometry or a limit is passed.
bool detail::MakeConfig(const NavBuildSource& src, const NavigationSettings& s, BuildConfig& out, std::string& error) {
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
    // Rounds toward the cautious side: height and radius up, climb down. With cells 0.2 high, a
    // height of 1.9 becomes 10 cells and a climb of 0.5 becomes 2, so the mesh never promises more
    // room than the agent needs.
    c.walkableHeight = int(std::ceil(s.agent.height / c.ch));
    c.walkableClimb = int(std::floor(s.agent.maxClimb / c.ch));
    c.walkableRadius = int(std::ceil(s.agent.radius / c.cs));
    c.maxEdgeLen = int(12.0f / c.cs);
    c.maxSimplificationError = 1.3f;
    c.minRegionArea = 8 * 8;
    c.mergeRegionArea = 20 * 20;
    c.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    c.tileSize = s.build.tileSize;
    // Each tile is rasterised with a margin of its neighbours' geometry, so erosion by the agent
    // radius gives matching results on both sides of a tile edge. A radius of 2 cells gives a
    // border of 5.
    c.borderSize = c.walkableRadius + 3;
    c.width = c.tileSize + c.borderSize * 2;
    c.height = c.tileSize + c.borderSize * 2;
    c.detailSampleDist = c.cs * 6;
    c.detailSampleMaxError = c.ch;
    // RasterizeTile stores layer sizes in single bytes, so the bordered tile is kept within 255
    // cells. For example, tileSize 48 with a border of 5 gives 58.
    if (c.width > 255) {
        error = Str("tile of ", c.width, " cells (tileSize plus the agent radius border) exceeds 255");
        return false;
    }
    // A flat floor would otherwise give bounds of no height. The extra space on top leaves room
    // for an agent standing on the highest surface.
    bmin.y -= 0.1f, bmax.y += s.agent.height;
    rcVcopy(c.bmin, F(bmin));
    rcVcopy(c.bmax, F(bmax));
    int gw = 0, gh = 0;
    rcCalcGridSize(c.bmin, c.bmax, c.cs, &gw, &gh);
    // Rounds up so a partly filled last tile is kept: 100 cells with tileSize 48 give (100 + 47) /
    // 48 = 3 tiles.
    out.tilesW = (gw + c.tileSize - 1) / c.tileSize;
    out.tilesH = (gh + c.tileSize - 1) / c.tileSize;
    // 16384 is 2 to the 14th, the same ceiling as the tile bits below.
    if (out.tilesW * out.tilesH > 16384) {
        error = Str("navigation mesh of ", out.tilesW, " x ", out.tilesH, " tiles is too large");
        return false;
    }
    dtTileCacheParams& tc = out.tc;
    rcVcopy(tc.orig, c.bmin);
    tc.cs = c.cs;
    tc.ch = c.ch;
    // Without the border, which serves only rasterising. The agent's sizes below are in world
    // units here, unlike the cell counts in rcConfig.
    tc.width = c.tileSize;
    tc.height = c.tileSize;
    tc.walkableHeight = s.agent.height;
    tc.walkableRadius = s.agent.radius;
    tc.walkableClimb = s.agent.maxClimb;
    tc.maxSimplificationError = c.maxSimplificationError;
    // Each grid position may hold several stacked layers, such as the floors of a building, and
    // each layer takes a tile of its own.
    tc.maxTiles = out.tilesW * out.tilesH * LayersPerTile;
    tc.maxObstacles = s.build.maxObstacles;

    dtNavMeshParams& nm = out.nm;
    rcVcopy(nm.orig, c.bmin);
    nm.tileWidth = c.tileSize * c.cs;
    nm.tileHeight = c.tileSize * c.cs;
    // Tile and polygon indices share 22 bits of a polygon reference, so more tiles leave fewer
    // polygons for each. With 100 layers the count rounds up to 128, which takes 7 bits and leaves
    // 15, or 32768 polygons per tile.
    const int tileBits = std::min(int(dtIlog2(dtNextPow2(unsigned(tc.maxTiles)))), 14);
    nm.maxTiles = 1 << tileBits;
    nm.maxPolys = 1 << (22 - tileBits);
    return true;
}

namespace {

// One tile's layers, rasterised from the triangles that touch it (plus its border).
bool RasterizeTile(const NavBuildSource& src, const std::vector<unsigned char>& triAreas, const NavigationSettings& s,
                   const BuildConfig& bc, dtTileCacheCompressor& comp, int tx, int ty, std::vector<Layer>& out) {
    rcContext ctx(false);
    rcConfig c = bc.cfg;
    const float tcs = c.tileSize * c.cs;
    // Narrows the copied bounds to this tile plus its border in x and z. The y range stays that of
    // the whole scene, so heights are measured from the same base in each tile.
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
        // Compares bounding rectangles in x-z only. A triangle that merely comes close may pass,
        // which costs a little time, as the rasteriser clips it to the bounds.
        if (maxX < c.bmin[0] || minX > c.bmax[0] || maxZ < c.bmin[2] || minZ > c.bmax[2]) continue;
        tris.insert(tris.end(), {src.triangles[t * 3], src.triangles[t * 3 + 1], src.triangles[t * 3 + 2]});
        areas.push_back(triAreas[t]);
    }
    // An empty tile is a success that adds no layer.
    if (tris.empty()) return true;

    // Owners with Recast's own free functions, so the early returns below release whatever was
    // allocated.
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
    // Runs first because it makes low spans walkable, such as kerbs within the climb height, while
    // the next two filters only take walkability away. Run last, it could bring back spans they
    // had ruled out.
    rcFilterLowHangingWalkableObstacles(&ctx, c.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, c.walkableHeight, c.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, c.walkableHeight, *solid);
    if (!rcBuildCompactHeightfield(&ctx, c.walkableHeight, c.walkableClimb, *solid, *chf)) return false;
    // Pulls the walkable area back from walls and edges by the agent radius, so paths can treat
    // the agent as a point. Volumes are marked afterwards and so keep their own outline, without
    // that margin.
    if (!rcErodeWalkableArea(&ctx, c.walkableRadius, *chf)) return false;
    const int notWalkable = s.notWalkableArea();
    // Volumes are applied in source order, so a later one wins where two overlap. Cells that are
    // already unwalkable stay that way.
    for (const auto& v : src.volumes) {
        const float yaw = v.yawDegrees * Mathf::Deg2Rad;
        const float cs = std::cos(yaw), sn = std::sin(yaw);
        float verts[12];
        const float sx[4] = {-1, 1, 1, -1}, sz[4] = {-1, -1, 1, 1};
        for (int i = 0; i < 4; ++i) {
            const float lx = sx[i] * v.halfExtents.x, lz = sz[i] * v.halfExtents.z;
            // Turns the corner about the y axis. At a yaw of 90 degrees local +z points along
            // world +x and local +x along world -z, so the corner (-2, -1) lands at (-1, 2) from
            // the centre.
            verts[i * 3] = v.center.x + lx * cs + lz * sn;
            verts[i * 3 + 1] = v.center.y;
            verts[i * 3 + 2] = v.center.z - lx * sn + lz * cs;
        }
        // The polygon matters only in x-z; the volume's vertical reach comes from the two heights
        // passed here.
        rcMarkConvexPolyArea(&ctx, verts, 4, v.center.y - v.halfExtents.y, v.center.y + v.halfExtents.y,
                             RecastArea(v.area, notWalkable), *chf);
    }
    if (!rcBuildHeightfieldLayers(&ctx, *chf, c.borderSize, c.walkableHeight, *lset)) return false;
    // Layers beyond LayersPerTile are dropped, which keeps the total within the tile count
    // reserved by MakeConfig.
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
        // The used part of the layer in cells, which lets the tile cache skip its empty margins.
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
        // Copies the compressed bytes into a vector so the layers can outlive Detour's buffer, be
        // written to the cache file and be added more than once.
        out.push_back({std::vector<unsigned char>(data, data + size)});
        dtFree(data);
    }
    return true;
}

// Areas come from the triangles' facing; closed shapes were emitted with outward windings.
std::vector<unsigned char> TriangleAreas(const NavBuildSource& src, const NavigationSettings& s) {
    // A surface tilted by maxSlope has a normal whose y is the cosine of that angle: 45 degrees
    // gives about 0.707, and flatter ground gives more.
    const float minUp = std::cos(s.agent.maxSlope * Mathf::Deg2Rad);
    const size_t n = src.triangles.size() / 3;
    std::vector<unsigned char> areas(n, RC_NULL_AREA);
    for (size_t t = 0; t < n; ++t) {
        const Vector3& a = src.vertices[size_t(src.triangles[t * 3])];
        const Vector3 normal = Vector3::Cross(src.vertices[size_t(src.triangles[t * 3 + 1])] - a,
                                              src.vertices[size_t(src.triangles[t * 3 + 2])] - a)
                                   .normalized();
        // Steep and downward triangles keep the null area but are still rasterised, so walls and
        // ceilings block space without being walked on.
        if (normal.y > minUp) areas[t] = RecastArea(0, -1);
    }
    return areas;
}

// Appends rings from the bottom pole to the top one and joins neighbours with triangles. Points
// are computed in the collider's local space and then transformed, so the object's scale and
// rotation apply to the finished shape. Callers must run OrientOutward on the new triangles.
void AddShapeRing(NavBuildSource& src, const Transform& t, Vector3 localCenter, float radius, float halfLine) {
    // An upright capsule (a sphere when halfLine is 0) as rings of eight; OrientOutward fixes the winding.
    constexpr int Sides = 8, Steps = 4;
    std::vector<std::pair<int, int>> rings; // first vertex, vertex count
    auto ring = [&](float y, float r) {
        const int start = int(src.vertices.size());
        // A pole collapses to one vertex. The tolerance is needed because the cosine of a quarter
        // turn in floats is not exactly zero.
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
        // The lower half goes from -90 degrees to the equator in steps of 22.5.
        const float phi = -Mathf::PI * 0.5f + Mathf::PI * 0.5f * float(i) / Steps;
        ring(-halfLine + std::sin(phi) * radius, std::cos(phi) * radius);
    }
    // A sphere already has its equator from the loop above, so it starts at 1; a capsule repeats
    // that ring at the top of its straight part. That makes 9 rings for a sphere and 10 for a
    // capsule.
    for (int i = halfLine > 0 ? 0 : 1; i <= Steps; ++i) {
        const float phi = Mathf::PI * 0.5f * float(i) / Steps;
        ring(halfLine + std::sin(phi) * radius, std::cos(phi) * radius);
    }
    for (size_t r = 0; r + 1 < rings.size(); ++r) {
        const auto [a0, na] = rings[r];
        const auto [b0, nb] = rings[r + 1];
        for (int i = 0; i < Sides; ++i) {
            const int j = (i + 1) % Sides;
            // When a ring is a single pole vertex, both corners refer to it.
            const int ai = a0 + (na == 1 ? 0 : i), aj = a0 + (na == 1 ? 0 : j);
            const int bi = b0 + (nb == 1 ? 0 : i), bj = b0 + (nb == 1 ? 0 : j);
            // Each quad between two rings is two triangles. The one whose edge lies on a pole
            // would have no area and is left out, so bands at the poles become fans.
            if (na != 1) src.triangles.insert(src.triangles.end(), {ai, aj, bi});
            if (nb != 1) src.triangles.insert(src.triangles.end(), {aj, bj, bi});
        }
    }
}

// Makes every triangle from `firstTri` on face away from `centre`.
void OrientOutward(NavBuildSource& src, size_t firstTri, Vector3 centre) {
    // Compares the normal with the direction from `centre` to the triangle's midpoint and swaps
    // two corners when they disagree. This works for convex shapes around an inner centre. It
    // matters because TriangleAreas reads the facing, and a mirroring scale would turn it over.
    for (size_t t = firstTri; t * 3 + 2 < src.triangles.size(); ++t) {
        int* tri = &src.triangles[t * 3];
        const Vector3 a = src.vertices[size_t(tri[0])], b = src.vertices[size_t(tri[1])],
                      c = src.vertices[size_t(tri[2])];
        const Vector3 n = Vector3::Cross(b - a, c - a);
        if (Vector3::Dot(n, (a + b + c) / 3.0f - centre) < 0) std::swap(tri[1], tri[2]);
    }
}

} // namespace

// Appends to what is already there, so several boxes can be put in one source.
void NavBuildSource::AddBox(Vector3 center, Vector3 size, Quaternion rotation) {
    const int base = int(vertices.size());
    const Vector3 h = size * 0.5f;
    // The bits of i choose the signs of x, y and z: corner 5 (binary 101) is +x, -y, +z.
    for (int i = 0; i < 8; ++i)
        vertices.push_back(center +
                           rotation * Vector3{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z});
    // Each row goes round one face, so the pairs of triangles made from corners 0-1-2 and 0-2-3
    // cover it. Winding does not matter here, as OrientOutward settles it.
    static const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    const size_t first = triangles.size() / 3;
    for (const auto& f : faces)
        triangles.insert(triangles.end(),
                         {base + f[0], base + f[1], base + f[2], base + f[0], base + f[2], base + f[3]});
    OrientOutward(*this, first, center);
}

// Gathers the static world in world space: enabled, non-trigger colliders of active objects on the
// masked layers, plus modifier volumes. The callback returns true in each case so that the walk
// goes on to the next object.
NavBuildSource NavigationSystem::CollectScene(uint32_t layerMask) {
    NavBuildSource src;
    World::Current().ForEachObjectInSceneOrder(false, [&](const GameObject& go) {
        if (!go.activeInHierarchy()) return true;
        const Transform& t = const_cast<GameObject&>(go).transform();
        // The mask with 31 keeps the shift within the 32 bits of layerMask.
        if (layerMask & (1u << (unsigned(go.layer()) & 31u))) {
            for (Collider* c : go.GetComponents<Collider>()) {
                if (!c->enabled() || c->isTrigger()) continue;
                // Bodies moved by the simulation would leave stale holes or floors in the mesh;
                // kinematic ones count as part of the scene.
                if (Rigidbody* body = c->attachedRigidbody(); body && !body->isKinematic()) continue;
                const size_t firstTri = src.triangles.size() / 3;
                switch (c->shape()) {
                case ColliderShape::Box: {
                    auto* box = static_cast<BoxCollider*>(c);
                    // Indices in the source are global, so those of this shape are offset by the
                    // vertices already present.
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
                    // Half the straight part between the caps: height 2 and radius 0.5 give 0.5. A
                    // capsule shorter than its two caps gives 0 and becomes a sphere.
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
                        // Drops only the bad triangle; left in, it would make Build refuse the
                        // entire source.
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
        // Outside the layer test, so volumes count whatever layer their object is on.
        for (NavMeshModifierVolume* v : go.GetComponents<NavMeshModifierVolume>()) {
            if (!v->enabled()) continue;
            // Scale signs are removed because a mirrored object would give negative half extents
            // and turn the volume's height range upside down. Only the yaw is kept, since
            // RasterizeTile turns volumes about the y axis alone.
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

// Replaces the current mesh with one made from `source`. Layers are loaded or rasterised before
// Clear, so bad input or a failed tile leaves the current mesh in use. Failures are logged and,
// when `errorOut` is given, copied there.
bool NavigationSystem::Build(const NavBuildSource& source, NavCache cacheUse, std::string* errorOut) {
    NavImpl& m = *impl_;
    std::string error;
    auto fail = [&](std::string text) {
        if (errorOut) *errorOut = text;
        Log::Error("Navigation: ", text);
        return false;
    };
    // Later steps index the vertices with these numbers unchecked, so bad ones must be stopped
    // here.
    for (int t : source.triangles)
        if (t < 0 || size_t(t) >= source.vertices.size()) return fail("a triangle names a vertex that does not exist");
    BuildConfig bc;
    if (!MakeConfig(source, m.settings, bc, error)) return fail(error);

    const uint64_t hash = HashInputs(source, m.settings);
    char name[32];
    // The file is named after the hash in 16 hex digits, so changed inputs look for another file
    // instead of overwriting this one.
    std::snprintf(name, sizeof name, "%016llx.navcache", static_cast<unsigned long long>(hash));
    const std::string folder = cacheFolder();
    // With no folder there is nowhere to read or write, so both cache steps below are switched
    // off.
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
            // A load that fails partway may have added layers already, and rasterize appends to
            // the list.
            layers.clear();
        }
    }
    // Shared by the normal build and the retry after a bad cache. It appends, so `layers` must be
    // empty when it is called.
    auto rasterize = [&] {
        const std::vector<unsigned char> areas = TriangleAreas(source, m.settings);
        for (int ty = 0; ty < bc.tilesH; ++ty)
            for (int tx = 0; tx < bc.tilesW; ++tx)
                if (!RasterizeTile(source, areas, m.settings, bc, m.compressor, tx, ty, layers))
                    return fail(Str("building tile ", tx, ",", ty, " failed"));
        return true;
    };
    if (origin == BuildOrigin::Built && !rasterize()) return false;

    // From here on the old mesh is gone, and a later failure does not bring it back.
    Clear();
    std::unique_ptr<dtTileCache, DtFree> cache;
    std::unique_ptr<dtNavMesh, DtFree> mesh;
    // Can run twice: the resets free whatever a first attempt left. Each failing return uses the
    // comma operator to set `why` and then yield false.
    auto assemble = [&](std::string& why) {
        cache.reset(dtAllocTileCache());
        mesh.reset(dtAllocNavMesh());
        if (!cache || !mesh) return why = "out of memory", false;
        if (dtStatusFailed(cache->init(&bc.tc, &m.alloc, &m.compressor, &m.process)))
            return why = "tile cache set-up failed", false;
        if (dtStatusFailed(mesh->init(&bc.nm))) return why = "mesh set-up failed", false;
        for (Layer& l : layers) {
            // The free-data flag hands this buffer to the tile cache, which releases it with
            // dtFree, so it has to come from dtAlloc. A refused tile stays ours and is freed here.
            // The bytes in `layers` are kept for WriteCache.
            auto* data = static_cast<unsigned char*>(dtAlloc(l.data.size(), DT_ALLOC_PERM));
            std::memcpy(data, l.data.data(), l.data.size());
            if (dtStatusFailed(cache->addTile(data, int(l.data.size()), DT_COMPRESSEDTILE_FREE_DATA, nullptr))) {
                dtFree(data);
                return why = "a mesh tile was refused", false;
            }
        }
        // Links are placed as the tiles are made, so gather the enabled ones first.
        m.links.erase(std::remove_if(m.links.begin(), m.links.end(), [](const LinkEntry& e) { return !e.link.Get(); }),
                      m.links.end());
        // The build call comes first in the condition, so it runs for both origins, but a failed
        // tile rejects the assembly only when the layers came from a cache file.
        for (int ty = 0; ty < bc.tilesH; ++ty)
            for (int tx = 0; tx < bc.tilesW; ++tx)
                if (dtStatusFailed(cache->buildNavMeshTilesAt(tx, ty, mesh.get())) && origin == BuildOrigin::Cache)
                    return why = Str("tile ", tx, ",", ty, " did not build"), false;
        return true;
    };
    std::string why;
    if (!assemble(why)) {
        // Layers rasterised just now would fail the same way again, so only cached ones get a
        // second attempt.
        if (origin != BuildOrigin::Cache) return fail(why);
        // What passed the file's checks still did not build: the file is not trusted further.
        Log::Warning("Navigation: ignoring the mesh cache ", path, " (", why, "); rebuilding");
        // Also lets the write at the end replace the bad file with the rebuilt layers.
        origin = BuildOrigin::Built;
        layers.clear();
        if (!rasterize()) return false;
        if (!assemble(why)) return fail(why);
    }
    std::unique_ptr<dtNavMeshQuery, DtFree> query(dtAllocNavMeshQuery());
    std::unique_ptr<dtCrowd, DtFree> crowd(dtAllocCrowd());
    if (!query || !crowd) return fail("out of memory");
    if (dtStatusFailed(query->init(mesh.get(), m.settings.build.maxNodes))) return fail("query set-up failed");
    // The largest agent radius the crowd is sized for: four times the configured one, but at least
    // 2. A radius of 0.5 gives 2, and 0.75 gives 3.
    if (!crowd->init(m.settings.build.maxAgents, std::max(2.0f, m.settings.agent.radius * 4), mesh.get()))
        return fail("crowd set-up failed");

    dtObstacleAvoidanceParams params;
    // Starts from the crowd's defaults, so only the four fields set below differ from them.
    std::memcpy(&params, crowd->getObstacleAvoidanceParams(0), sizeof params);
    // Divisions, rings and depth of velocity sampling for four avoidance levels; higher levels
    // test more candidates and cost more.
    const unsigned char quality[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
    for (int i = 0; i < 4; ++i) {
        params.velBias = 0.5f;
        params.adaptiveDivs = quality[i][0];
        params.adaptiveRings = quality[i][1];
        params.adaptiveDepth = quality[i][2];
        crowd->setObstacleAvoidanceParams(i, &params);
    }
    // A new crowd starts with default filters, so the masks registered earlier are set up again
    // under the same indices.
    for (size_t i = 0; i < m.filterMasks.size(); ++i) *crowd->getEditableFilter(int(i)) = m.Filter(m.filterMasks[i]);

    // The query and crowd hold pointers to the mesh. Moving the owners does not move the mesh
    // itself, so those pointers stay valid.
    m.cache = std::move(cache);
    m.mesh = std::move(mesh);
    m.query = std::move(query);
    m.crowd = std::move(crowd);
    m.linkSlots.clear();
    m.tileWorldSize = bc.nm.tileWidth;
    dtVcopy(m.origin3, bc.nm.orig);
    m.origin = origin;
    m.lastCachePath = path;
    ++m.version;
    // Only `Use` reads a cache file, but any mode except `Off` writes one after a fresh build.
    // Layers loaded from the file are not written back.
    if (origin == BuildOrigin::Built && cacheUse != NavCache::Off) WriteCache(folder, path, hash, layers);

    // Comes last because obstacles and agents are entered into the tile cache and crowd installed
    // above. References whose object is gone are skipped, as are agents that are not active.
    for (auto& ref : m.obstacles)
        if (NavMeshObstacle* o = ref.Get()) m.AddObstacle(*o);
    for (auto& ref : m.agents)
        if (NavMeshAgent* a = ref.Get(); a && a->isActiveAndEnabled()) m.Seat(*a, a->transform().position());
    return true;
}

} // namespace nh
