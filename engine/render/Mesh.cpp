/*
 * Builds the primitive meshes and keeps mesh bounds, ids and versions up to date. Flat shapes come
 * from AddQuad and round ones from Revolve, which sweeps a profile around Y. MakePrimitive picks
 * the builder, then names the result and computes its bounds. Primitive builds the whole set on
 * first use and hands out the shared meshes from then on.
 */
#include "engine/render/Mesh.h"

#include <array>
#include <atomic>
#include <cmath>

#include "engine/base/Mathf.h"
#include "engine/reflect/TypeRegistry.h"

namespace nh {

NH_REGISTER_ENUM(PrimitiveType, {"None", PrimitiveType::None}, {"Box", PrimitiveType::Box},
                 {"Sphere", PrimitiveType::Sphere}, {"Capsule", PrimitiveType::Capsule},
                 {"Cylinder", PrimitiveType::Cylinder}, {"Plane", PrimitiveType::Plane}, {"Quad", PrimitiveType::Quad});

namespace {

// Atomic, so meshes constructed on different threads still get distinct ids.
std::atomic<uint64_t> nextMeshId{1};

// Appends to what the mesh already holds, so indices are offset by the vertex count at entry.
// Corners are not shared between quads, which lets each face keep its own flat normal. Both
// triangles are wound so that the cross product of their edges points along dv x du: with du = +X
// and dv = +Y that is -Z.
void AddQuad(Mesh& m, Vector3 origin, Vector3 du, Vector3 dv, Vector3 normal) {
    const auto base = static_cast<uint32_t>(m.vertices.size());
    m.vertices.insert(m.vertices.end(), {origin, origin + du, origin + du + dv, origin + dv});
    m.normals.insert(m.normals.end(), 4, normal);
    m.uv.insert(m.uv.end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    m.triangles.insert(m.triangles.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
}

Mesh MakeBox() {
    Mesh m;
    const float h = 0.5f;
    AddQuad(m, {-h, -h, -h}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1});
    AddQuad(m, {h, -h, h}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    AddQuad(m, {-h, -h, h}, {0, 0, -1}, {0, 1, 0}, {-1, 0, 0});
    AddQuad(m, {h, -h, -h}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0});
    AddQuad(m, {-h, h, -h}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0});
    AddQuad(m, {-h, -h, h}, {1, 0, 0}, {0, 0, -1}, {0, -1, 0});
    return m;
}

// A surface of revolution around Y from a profile of (radius, height) points with their normals.
Mesh Revolve(const std::vector<std::array<float, 4>>& profile, int segments) {
    Mesh m;
    const int rings = static_cast<int>(profile.size());
    for (int r = 0; r < rings; ++r) {
        // Runs one step past the last segment: the seam column repeats the first position but with
        // u = 1, so the texture does not run backwards across the final strip.
        for (int s = 0; s <= segments; ++s) {
            const float a = Mathf::PI * 2.0f * static_cast<float>(s) / static_cast<float>(segments);
            const float c = std::cos(a), sn = std::sin(a);
            const auto& p = profile[static_cast<size_t>(r)];
            m.vertices.push_back({p[0] * c, p[1], p[0] * sn});
            m.normals.push_back(Vector3{p[2] * c, p[3], p[2] * sn}.normalized());
            // Dividing by rings - 1 means the profile needs at least two points. v follows the
            // point's index, not its height.
            m.uv.push_back({static_cast<float>(s) / static_cast<float>(segments),
                            static_cast<float>(r) / static_cast<float>(rings - 1)});
        }
    }
    const auto stride = static_cast<uint32_t>(segments + 1);
    for (uint32_t r = 0; r + 1 < static_cast<uint32_t>(rings); ++r)
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
            const uint32_t a = r * stride + s, b = a + stride;
            // With the profile running from low to high Y, this order makes both triangles of a
            // cell face away from the axis.
            m.triangles.insert(m.triangles.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    return m;
}

// Makes a sphere, or a capsule when cylinderHalf is above 0, by running a half circle from the
// bottom pole to the top. For a capsule the lower half moves down and the upper half up. `rings`
// has to be even so that a point falls exactly on the equator, where the two halves part.
Mesh MakeSphere(float radius, float cylinderHalf, int rings) {
    std::vector<std::array<float, 4>> profile;
    const int half = rings / 2;
    for (int i = 0; i <= rings; ++i) {
        const float t = -Mathf::PI / 2 + Mathf::PI * static_cast<float>(i) / static_cast<float>(rings);
        const float offset = cylinderHalf > 0 ? (i <= half ? -cylinderHalf : cylinderHalf) : 0.0f;
        profile.push_back({radius * std::cos(t), radius * std::sin(t) + offset, std::cos(t), std::sin(t)});
        // The equator is added a second time at the upper height, and the strip between the two
        // copies forms the straight side. With 16 rings, radius 0.5 and cylinderHalf 0.5, point 8
        // appears at -0.5 and +0.5, making 18 points from Y = -1 to 1.
        if (cylinderHalf > 0 && i == half)
            profile.push_back({radius * std::cos(t), radius * std::sin(t) + cylinderHalf, std::cos(t), std::sin(t)});
    }
    return Revolve(profile, 24);
}

Mesh MakeCylinder() {
    Mesh m = Revolve({{0.5f, -1, 1, 0}, {0.5f, 1, 1, 0}}, 24);
    // The caps get their own rim vertices, because those of the side carry normals pointing
    // outwards from the axis. y is also the cap normal's Y, which works as it is exactly -1 or 1.
    for (float y : {-1.0f, 1.0f}) {
        const auto centre = static_cast<uint32_t>(m.vertices.size());
        m.vertices.push_back({0, y, 0});
        m.normals.push_back({0, y, 0});
        m.uv.push_back({0.5f, 0.5f});
        for (int s = 0; s <= 24; ++s) {
            const float a = Mathf::PI * 2.0f * static_cast<float>(s) / 24.0f;
            m.vertices.push_back({0.5f * std::cos(a), y, 0.5f * std::sin(a)});
            m.normals.push_back({0, y, 0});
            m.uv.push_back({0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
        }
        for (uint32_t s = 0; s < 24; ++s)
            m.triangles.insert(m.triangles.end(), {centre, centre + 1 + s, centre + 2 + s});
    }
    return m;
}

Mesh MakePrimitive(PrimitiveType type) {
    Mesh m;
    switch (type) {
    case PrimitiveType::Box: m = MakeBox(); break;
    case PrimitiveType::Sphere: m = MakeSphere(0.5f, 0.0f, 16); break;
    case PrimitiveType::Capsule: m = MakeSphere(0.5f, 0.5f, 16); break;
    case PrimitiveType::Cylinder: m = MakeCylinder(); break;
    case PrimitiveType::Plane: AddQuad(m, {-5, 0, -5}, {0, 0, 10}, {10, 0, 0}, {0, 1, 0}); break;
    case PrimitiveType::Quad: AddQuad(m, {-0.5f, -0.5f, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}); break;
    case PrimitiveType::None: break;
    }
    // Named as scene data names them, so that a renderer's mesh reads as what it draws.
    static constexpr const char* Names[] = {"None", "Box", "Sphere", "Capsule", "Cylinder", "Plane", "Quad"};
    // Indexed by the enum's value, so the names must stay in the order of PrimitiveType.
    m.name = Names[static_cast<size_t>(type)];
    m.RecalculateBounds();
    return m;
}

} // namespace

// Only this constructor draws a new id; a copied or moved mesh keeps the id of its source.
Mesh::Mesh() : id_(nextMeshId++) {}

void Mesh::RecalculateBounds() {
    // An empty mesh has no first vertex to start from, so its bounds go back to the default.
    if (vertices.empty()) {
        bounds_ = {};
    } else {
        Vector3 lo = vertices[0], hi = vertices[0];
        for (const Vector3& v : vertices) lo = Vector3::Min(lo, v), hi = Vector3::Max(hi, v);
        bounds_.SetMinMax(lo, hi);
    }
    // Raises the version even if the bounds come out the same, so calling this after editing
    // vertices also marks the edit.
    MarkChanged();
}

const std::shared_ptr<const Mesh>& Mesh::Primitive(PrimitiveType type) {
    // Built once, with all seven made together; the language makes this initialisation safe across
    // threads. The array size and the cast from index to type rely on PrimitiveType having seven
    // values counted from 0.
    static const std::array<std::shared_ptr<const Mesh>, 7> primitives = [] {
        std::array<std::shared_ptr<const Mesh>, 7> made;
        for (size_t i = 0; i < made.size(); ++i)
            made[i] = std::make_shared<Mesh>(MakePrimitive(static_cast<PrimitiveType>(i)));
        return made;
    }();
    return primitives[static_cast<size_t>(type)];
}

} // namespace nh
