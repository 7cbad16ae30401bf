#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/Bounds.h"
#include "engine/base/Ray.h"
#include "engine/base/Vector2.h"
#include "engine/base/Vector3.h"
#include "engine/object/Component.h"
#include "engine/physics/PhysicsTypes.h"

namespace nh {

namespace detail {
struct ColliderProxy;
class BulletWorld;
} // namespace detail

enum class ColliderShape { Box, Sphere, Capsule, Mesh };

// Base of the 3D collision shapes. A collider takes part in the simulation while it is enabled and its
// object is active; one under a Rigidbody (on its object or an ancestor) moves with that body, any
// other is static and follows its transform when game code moves it.
class Collider : public Component {
public:
    Collider();
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool trigger);

    // The nearest Rigidbody on this object or its ancestors.
    Rigidbody* attachedRigidbody() const;
    // World-space box around the shape.
    Bounds bounds() const;
    // The point of the shape nearest to `point`; the point itself when inside. Meshes use their bounds.
    Vector3 ClosestPoint(Vector3 point) const;
    // Inside or on the surface; a mesh contains nothing.
    bool Contains(Vector3 point) const;

    virtual ColliderShape shape() const = 0;
    // Stable across a run: the order of overlap results and of callbacks.
    uint64_t serial() const { return serial_; }
    uint32_t shapeVersion() const { return shapeVersion_; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void ShapeChanged();
    // Shape in its own frame (centre applied, scale applied by the caller).
    virtual Vector3 LocalClosest(Vector3 localPoint) const = 0;
    virtual Bounds LocalBounds() const = 0;
    bool CheckSize(float value, const char* what) const;
    // Puts back defaults for values scene data set out of range, with a warning naming the object.
    virtual void Validate() {}

private:
    friend class detail::BulletWorld;
    friend struct PhysicsFields;
    detail::ColliderProxy* proxy_ = nullptr;
    uint64_t serial_ = 0;
    uint32_t shapeVersion_ = 1;
    bool isTrigger_ = false;
};

class BoxCollider : public Collider {
public:
    Vector3 size() const { return size_; }
    void SetSize(Vector3 size);
    Vector3 center() const { return center_; }
    void SetCenter(Vector3 center);
    ColliderShape shape() const override { return ColliderShape::Box; }

protected:
    Vector3 LocalClosest(Vector3 p) const override;
    Bounds LocalBounds() const override { return Bounds(center_, size_); }

    void Validate() override;

private:
    friend struct PhysicsFields;
    Vector3 size_ = Vector3::one();
    Vector3 center_;
};

class SphereCollider : public Collider {
public:
    float radius() const { return radius_; }
    void SetRadius(float radius);
    Vector3 center() const { return center_; }
    void SetCenter(Vector3 center);
    ColliderShape shape() const override { return ColliderShape::Sphere; }

protected:
    Vector3 LocalClosest(Vector3 p) const override;
    Bounds LocalBounds() const override { return Bounds(center_, Vector3::one() * (2 * radius_)); }

    void Validate() override;

private:
    friend struct PhysicsFields;
    float radius_ = 0.5f;
    Vector3 center_;
};

// Upright capsule (along local Y): height is the full length, caps included.
class CapsuleCollider : public Collider {
public:
    float radius() const { return radius_; }
    void SetRadius(float radius);
    float height() const { return height_; }
    void SetHeight(float height);
    Vector3 center() const { return center_; }
    void SetCenter(Vector3 center);
    ColliderShape shape() const override { return ColliderShape::Capsule; }

protected:
    Vector3 LocalClosest(Vector3 p) const override;
    Bounds LocalBounds() const override;
    void Validate() override;
    friend struct PhysicsFields;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    Vector3 center_;
};

// Static triangle mesh. Texture coordinates, when given (one per vertex), are interpolated at ray hits.
class MeshCollider : public Collider {
public:
    void SetMesh(std::vector<Vector3> vertices, std::vector<int> triangles, std::vector<Vector2> uvs = {});
    const std::vector<Vector3>& vertices() const { return vertices_; }
    const std::vector<int>& triangles() const { return triangles_; }
    const std::vector<Vector2>& uvs() const { return uvs_; }
    ColliderShape shape() const override { return ColliderShape::Mesh; }

protected:
    Vector3 LocalClosest(Vector3 p) const override { return LocalBounds().ClosestPoint(p); }
    Bounds LocalBounds() const override;

    void Validate() override;

private:
    friend struct PhysicsFields;
    std::vector<Vector3> vertices_;
    std::vector<int> triangles_;
    std::vector<Vector2> uvs_;
};

} // namespace nh
