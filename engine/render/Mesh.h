#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Bounds.h"
#include "engine/base/Vector2.h"
#include "engine/base/Vector3.h"
#include "engine/reflect/ResourceKind.h"

namespace nh {

enum class PrimitiveType { None, Box, Sphere, Capsule, Cylinder, Plane, Quad };

// Triangles in local space. `version` changes on every edit, so a back end re-uploads only then.
class Mesh {
public:
    std::string name;
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<Vector2> uv;
    std::vector<uint32_t> triangles;

    const Bounds& bounds() const { return bounds_; }
    void RecalculateBounds();
    void MarkChanged() { ++version_; }
    uint64_t version() const { return version_; }
    uint64_t id() const { return id_; }

    // Shared, never edited: the box is a unit cube, the sphere has radius 0.5, the capsule and the
    // cylinder stand 2 high with radius 0.5, the plane is 10 x 10 facing up, the quad is 1 x 1 facing -Z.
    static std::shared_ptr<const Mesh> Primitive(PrimitiveType type);

    Mesh();

private:
    Bounds bounds_;
    uint64_t version_ = 1;
    uint64_t id_;
};

// Meshes by name in scene data: the primitives "Box", "Sphere", "Capsule", "Cylinder", "Plane", "Quad".
NH_RESOURCE_KIND(Mesh, "mesh");

} // namespace nh
