/*
 * Connects the 3D collision shapes to the physics simulation and answers geometric questions about
 * them. Enabling a collider first repairs its fields, then hands it to the current world's
 * BulletWorld; while registered, its proxy leads back to that owner. A setter that accepts a value
 * stores it and calls ShapeChanged, which raises the shape version and tells the owner. The
 * nearest-point and bounds queries work from the fields and the transform alone, so they need no
 * proxy. The registrations at the end reach the fields past the setters, which is why enabling
 * validates them.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/BulletWorld.h"
#include "engine/reflect/TypeRegistry.h"

namespace nh {

namespace {
// Starts at 1, so the 0 a serial field begins with is not handed out first. Atomic, so colliders
// built on different threads still get different serials.
std::atomic<uint64_t> nextSerial{1};
}

Collider::Collider() : serial_(nextSerial++) {}

Collider::~Collider() {
    // The derived part is already gone here, so nothing reached from this removal may call shape()
    // or the other pure virtuals.
    if (proxy_) proxy_->owner->RemoveCollider(*this);
}

void Collider::OnEnable() {
    // Must come before AddCollider, so the world takes in the repaired fields and not the raw
    // scene values.
    Validate();
    detail::BulletWorld::Of(World::Current()).AddCollider(*this);
}
void Collider::OnDisable() {
    // Goes through the proxy's owner and not World::Current(), so the collider leaves the world it
    // joined even if another is current by now.
    if (proxy_) proxy_->owner->RemoveCollider(*this);
}

void Collider::SetIsTrigger(bool trigger) {
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    ShapeChanged();
}

void Collider::ShapeChanged() {
    // The version rises even without a proxy, so a change made while disabled still shows in the
    // number.
    ++shapeVersion_;
    if (proxy_) proxy_->owner->ColliderChanged(*proxy_);
}

bool Collider::CheckSize(float value, const char* what) const {
    // Infinity would pass the test against 0, so finiteness is tested as well. The centre setters
    // pass NAN on purpose, just to get the warning.
    if (std::isfinite(value) && value > 0) return true;
    Log::Warning("Physics: ", gameObject().name(), ": a ", what, " of ", value,
                 " was refused (it must be a number above 0)");
    return false;
}

Rigidbody* Collider::attachedRigidbody() const { return GetComponentInParent<Rigidbody>(true); }

// Transforms the eight corners of the local box and encloses them, so rotation widens the result:
// a 2 x 2 x 2 box turned 45 degrees about Y is about 2.83 wide in X and Z. For round shapes the
// box encloses the shape but can be looser than needed.
Bounds Collider::bounds() const {
    const Bounds local = LocalBounds();
    const Transform& t = transform();
    // Seeded with the transformed centre, so the world origin is not drawn into the box.
    Bounds out(t.TransformPoint(local.center), Vector3::zero());
    for (int i = 0; i < 8; ++i) {
        // Each bit of i picks the sign on one axis: i = 5 (binary 101) gives +x, -y, +z.
        Vector3 corner = local.center + Vector3{(i & 1) ? local.extents.x : -local.extents.x,
                                                (i & 2) ? local.extents.y : -local.extents.y,
                                                (i & 4) ? local.extents.z : -local.extents.z};
        out.Encapsulate(t.TransformPoint(corner));
    }
    return out;
}

Vector3 Collider::ClosestPoint(Vector3 point) const {
    const Transform& t = transform();
    // Scale is applied to the shape, not through the matrix, so spheres stay round.
    const Vector3 s = t.lossyScale();
    const Quaternion rot = t.rotation();
    // Undoes position and rotation only; the result is still in world units, with the scale left
    // in.
    const Vector3 local = Quaternion::Inverse(rot) * (point - t.position());
    // An axis scaled to 0 would divide by zero. It gets 0 here, and scaling back by 0 at the end
    // puts the answer on the flattened shape.
    const Vector3 unscaled{s.x != 0 ? local.x / s.x : 0, s.y != 0 ? local.y / s.y : 0, s.z != 0 ? local.z / s.z : 0};
    if (shape() == ColliderShape::Sphere || shape() == ColliderShape::Capsule) {
        // Work in world units so the radius scales by the largest axis, as the simulation does.
        Vector3 center;
        float radius = 0, half = 0;
        // Absolute values, so a mirrored (negative) scale cannot give a negative radius. Scale (1,
        // -3, 2) turns a sphere radius of 0.5 into 1.5.
        const float maxScale = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
        if (shape() == ColliderShape::Sphere) {
            auto& sp = static_cast<const SphereCollider&>(*this);
            center = Vector3::Scale(sp.center(), s);
            radius = sp.radius() * maxScale;
        } else {
            auto& cap = static_cast<const CapsuleCollider&>(*this);
            center = Vector3::Scale(cap.center(), s);
            radius = cap.radius() * std::max(std::fabs(s.x), std::fabs(s.z));
            // Half the length of the inner segment, without the caps. Radius 0.5 and height 2
            // under scale (2, 3, 1) give radius 1 and half = 6 * 0.5 - 1 = 2. A capsule shorter
            // than its two caps gets 0 and acts as a sphere.
            half = std::max(0.0f, cap.height() * std::fabs(s.y) * 0.5f - radius);
        }
        Vector3 rel = local - center;
        // The nearest point on the inner segment; a sphere has half = 0, so this is its centre.
        Vector3 axisPoint{0, Mathf::Clamp(rel.y, -half, half), 0};
        Vector3 off = rel - axisPoint;
        // Only an offset longer than the radius is shortened. A point inside keeps its offset and
        // so comes back unchanged, which Contains relies on.
        if (off.sqrMagnitude() > radius * radius) off = off.normalized() * radius;
        return t.position() + rot * (center + axisPoint + off);
    }
    // The nearest point of an axis-aligned box is found on each axis separately, so unequal
    // scaling before and after does not change which point is nearest.
    const Vector3 closest = LocalClosest(unscaled);
    return t.position() + rot * Vector3::Scale(closest, s);
}

bool Collider::Contains(Vector3 point) const {
    // ClosestPoint answers for a mesh from its bounds, so without this line every point in that
    // box would count as inside.
    if (shape() == ColliderShape::Mesh) return false;
    // The trip through the rotation and back rounds, so an exact match cannot be asked for. The
    // limit is on the squared distance: 1e-10 means 1e-5 units.
    return (ClosestPoint(point) - point).sqrMagnitude() < 1e-10f;
}

void BoxCollider::SetSize(Vector3 size) {
    // All three axes are checked before anything is stored, so a refused size leaves the old one
    // whole. The first bad axis ends the checks, giving one warning.
    if (!CheckSize(size.x, "box width") || !CheckSize(size.y, "box height") || !CheckSize(size.z, "box depth")) return;
    size_ = size;
    ShapeChanged();
}
void BoxCollider::SetCenter(Vector3 center) {
    // One NaN or infinity among the components makes the sum non-finite, so a single test covers
    // all three.
    if (!std::isfinite(center.x + center.y + center.z)) return (void)CheckSize(NAN, "box centre");
    center_ = center;
    ShapeChanged();
}
Vector3 BoxCollider::LocalClosest(Vector3 p) const { return Bounds(center_, size_).ClosestPoint(p); }

void SphereCollider::SetRadius(float radius) {
    if (!CheckSize(radius, "sphere radius")) return;
    radius_ = radius;
    ShapeChanged();
}
void SphereCollider::SetCenter(Vector3 center) {
    if (!std::isfinite(center.x + center.y + center.z)) return (void)CheckSize(NAN, "sphere centre");
    center_ = center;
    ShapeChanged();
}
Vector3 SphereCollider::LocalClosest(Vector3 p) const {
    Vector3 d = p - center_;
    if (d.sqrMagnitude() <= radius_ * radius_) return p;
    return center_ + d.normalized() * radius_;
}

void CapsuleCollider::SetRadius(float radius) {
    if (!CheckSize(radius, "capsule radius")) return;
    radius_ = radius;
    ShapeChanged();
}
void CapsuleCollider::SetHeight(float height) {
    if (!CheckSize(height, "capsule height")) return;
    height_ = height;
    ShapeChanged();
}
void CapsuleCollider::SetCenter(Vector3 center) {
    if (!std::isfinite(center.x + center.y + center.z)) return (void)CheckSize(NAN, "capsule centre");
    center_ = center;
    ShapeChanged();
}
Vector3 CapsuleCollider::LocalClosest(Vector3 p) const {
    const float half = std::max(0.0f, height_ * 0.5f - radius_);
    Vector3 rel = p - center_;
    Vector3 axis{0, Mathf::Clamp(rel.y, -half, half), 0};
    Vector3 off = rel - axis;
    if (off.sqrMagnitude() > radius_ * radius_) off = off.normalized() * radius_;
    return center_ + axis + off;
}
Bounds CapsuleCollider::LocalBounds() const {
    // Never less than the two caps: radius 0.5 with height 0.6 still gives a box 1 high.
    const float h = std::max(height_, 2 * radius_);
    return Bounds(center_, {2 * radius_, h, 2 * radius_});
}

// Takes the mesh whole or not at all: everything is checked before the first member is assigned,
// so a refusal keeps the previous mesh. Empty arrays pass the checks and clear the mesh.
void MeshCollider::SetMesh(std::vector<Vector3> vertices, std::vector<int> triangles, std::vector<Vector2> uvs) {
    bool valid = triangles.size() % 3 == 0;
    for (int index : triangles)
        if (index < 0 || size_t(index) >= vertices.size()) valid = false;
    for (Vector3 v : vertices)
        if (!std::isfinite(v.x + v.y + v.z)) valid = false;
    if (!valid) {
        Log::Warning("Physics: ", gameObject().name(), ": a mesh with bad triangle indices or vertices was refused");
        return;
    }
    // Coordinates are matched to vertices by index, so a wrong count makes them unusable; the
    // geometry is still accepted without them.
    if (!uvs.empty() && uvs.size() != vertices.size()) {
        Log::Warning("Physics: ", gameObject().name(),
                     ": mesh texture coordinates do not match its vertices and were dropped");
        uvs.clear();
    }
    vertices_ = std::move(vertices);
    triangles_ = std::move(triangles);
    uvs_ = std::move(uvs);
    ShapeChanged();
}

Bounds MeshCollider::LocalBounds() const {
    // front() on an empty vector is undefined, so an empty mesh must leave first.
    if (vertices_.empty()) return Bounds();
    Bounds b(vertices_.front(), Vector3::zero());
    for (Vector3 v : vertices_) b.Encapsulate(v);
    return b;
}

namespace {
// Counterpart of CheckSize for values already written into the field: refusing is not enough
// there, so the fallback replaces them.
void FixSize(const Collider& c, float& value, float fallback, const char* what) {
    if (std::isfinite(value) && value > 0) return;
    Log::Warning("Physics: ", c.gameObject().name(), ": a ", what, " of ", value,
                 " was refused (it must be a number above 0)");
    value = fallback;
}
void FixVector(const Collider& c, Vector3& value, const char* what) {
    if (std::isfinite(value.x + value.y + value.z)) return;
    Log::Warning("Physics: ", c.gameObject().name(), ": a ", what, " that is not a number was refused");
    value = Vector3::zero();
}
} // namespace

// Repairs each axis on its own, unlike SetSize: (2, -1, 3) becomes (2, 1, 3).
void BoxCollider::Validate() {
    FixSize(*this, size_.x, 1, "box width");
    FixSize(*this, size_.y, 1, "box height");
    FixSize(*this, size_.z, 1, "box depth");
    FixVector(*this, center_, "box centre");
}
void SphereCollider::Validate() {
    FixSize(*this, radius_, 0.5f, "sphere radius");
    FixVector(*this, center_, "sphere centre");
}
void CapsuleCollider::Validate() {
    FixSize(*this, radius_, 0.5f, "capsule radius");
    FixSize(*this, height_, 2, "capsule height");
    FixVector(*this, center_, "capsule centre");
}
void MeshCollider::Validate() {
    // Moves the arrays out and passes them through SetMesh's checks. SetMesh keeps the members on
    // refusal, so they must be empty by then, or bad scene data would stay in place.
    std::vector<Vector3> v = std::move(vertices_);
    std::vector<int> t = std::move(triangles_);
    std::vector<Vector2> uv = std::move(uvs_);
    vertices_.clear();
    triangles_.clear();
    uvs_.clear();
    SetMesh(std::move(v), std::move(t), std::move(uv));
}

// Colliders name this struct a friend, so it can form pointers to their non-public fields, which
// the registrations at namespace scope could not do themselves.
struct PhysicsFields {
    static constexpr auto isTrigger = &Collider::isTrigger_;
    static constexpr auto boxSize = &BoxCollider::size_;
    static constexpr auto boxCenter = &BoxCollider::center_;
    static constexpr auto sphereRadius = &SphereCollider::radius_;
    static constexpr auto sphereCenter = &SphereCollider::center_;
    static constexpr auto capsuleRadius = &CapsuleCollider::radius_;
    static constexpr auto capsuleHeight = &CapsuleCollider::height_;
    static constexpr auto capsuleCenter = &CapsuleCollider::center_;
    static constexpr auto meshVertices = &MeshCollider::vertices_;
    static constexpr auto meshTriangles = &MeshCollider::triangles_;
    static constexpr auto meshUvs = &MeshCollider::uvs_;
};

NH_REGISTER(Collider, "Collider").Field("isTrigger", PhysicsFields::isTrigger);
NH_REGISTER(BoxCollider, "BoxCollider")
    .Base<Collider>()
    .Field("size", PhysicsFields::boxSize)
    .Field("center", PhysicsFields::boxCenter);
NH_REGISTER(SphereCollider, "SphereCollider")
    .Base<Collider>()
    .Field("radius", PhysicsFields::sphereRadius)
    .Field("center", PhysicsFields::sphereCenter);
NH_REGISTER(CapsuleCollider, "CapsuleCollider")
    .Base<Collider>()
    .Field("radius", PhysicsFields::capsuleRadius)
    .Field("height", PhysicsFields::capsuleHeight)
    .Field("center", PhysicsFields::capsuleCenter);
NH_REGISTER(MeshCollider, "MeshCollider")
    .Base<Collider>()
    .Field("vertices", PhysicsFields::meshVertices)
    .Field("triangles", PhysicsFields::meshTriangles)
    .Field("uvs", PhysicsFields::meshUvs);

} // namespace nh
