#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/Vector2.h"
#include "engine/object/Component.h"

namespace nh {

namespace detail {
class Box2DWorld;
struct Body2DProxy;
struct Collider2DProxy;
} // namespace detail

class Rigidbody2D;

enum class RigidbodyType2D { Dynamic, Kinematic, Static };

// Base of the 2D shapes (in the x-y plane of their transform). Stepped on the same fixed step as the
// 3D world; one under a Rigidbody2D moves with it, any other is static and follows its transform.
class Collider2D : public Component {
public:
    Collider2D();
    ~Collider2D() override;

    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool trigger);
    Vector2 offset() const { return offset_; }
    void SetOffset(Vector2 offset);
    Rigidbody2D* attachedRigidbody() const;
    uint64_t serial() const { return serial_; }
    // True when the point (world x, y) is inside the shape.
    virtual bool OverlapPoint(Vector2 point) const = 0;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Changed();
    virtual void Validate() {}
    bool isTrigger_ = false;
    Vector2 offset_;

private:
    friend class detail::Box2DWorld;
    friend struct Physics2DFields;
    detail::Collider2DProxy* proxy_ = nullptr;
    uint64_t serial_ = 0;
};

class BoxCollider2D : public Collider2D {
public:
    Vector2 size() const { return size_; }
    void SetSize(Vector2 size);
    bool OverlapPoint(Vector2 point) const override;

protected:
    void Validate() override;

private:
    friend struct Physics2DFields;
    Vector2 size_ = Vector2::one();
};

class CircleCollider2D : public Collider2D {
public:
    float radius() const { return radius_; }
    void SetRadius(float radius);
    bool OverlapPoint(Vector2 point) const override;

protected:
    void Validate() override;

private:
    friend struct Physics2DFields;
    float radius_ = 0.5f;
};

class Rigidbody2D : public Component {
public:
    ~Rigidbody2D() override;

    RigidbodyType2D bodyType() const { return bodyType_; }
    void SetBodyType(RigidbodyType2D type);
    bool isKinematic() const { return bodyType_ == RigidbodyType2D::Kinematic; }
    void SetIsKinematic(bool kinematic) {
        SetBodyType(kinematic ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic);
    }
    Vector2 velocity() const;
    void SetVelocity(Vector2 velocity);
    float gravityScale() const { return gravityScale_; }
    void SetGravityScale(float scale);
    float drag() const { return drag_; }
    void SetDrag(float drag);
    bool freezeRotation() const { return freezeRotation_; }
    void SetFreezeRotation(bool freeze);
    Vector2 position() const;
    void MovePosition(Vector2 position);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class detail::Box2DWorld;
    friend struct Physics2DFields;
    detail::Body2DProxy* proxy_ = nullptr;
    RigidbodyType2D bodyType_ = RigidbodyType2D::Dynamic;
    Vector2 velocity_;
    float gravityScale_ = 1;
    float drag_ = 0;
    bool freezeRotation_ = false;
};

class Physics2D {
public:
    static Vector2 gravity();
    static void SetGravity(Vector2 gravity);
    // First collider (in creation order) containing the point.
    static Collider2D* OverlapPoint(Vector2 point, uint32_t layerMask = 0xFFFFFFFFu);
    // Enabled colliders on `layerMask` whose shape overlaps the circle or the box (axis-aligned, world
    // units), in creation order; triggers only when asked. The first of them, or null.
    static std::vector<Collider2D*> OverlapCircleAll(Vector2 center, float radius, uint32_t layerMask = 0xFFFFFFFFu,
                                                     bool includeTriggers = false);
    static std::vector<Collider2D*> OverlapBoxAll(Vector2 center, Vector2 size, uint32_t layerMask = 0xFFFFFFFFu,
                                                  bool includeTriggers = false);
    static Collider2D* OverlapCircle(Vector2 center, float radius, uint32_t layerMask = 0xFFFFFFFFu,
                                     bool includeTriggers = false);
    static Collider2D* OverlapBox(Vector2 center, Vector2 size, uint32_t layerMask = 0xFFFFFFFFu,
                                  bool includeTriggers = false);
    // For each centre, 1 when a circle of `radius` there overlaps any such collider, else 0: one pass
    // for a whole grid of cells, without gathering the colliders.
    static void OverlapCircleEach(const std::vector<Vector2>& centers, float radius, uint32_t layerMask,
                                  std::vector<uint8_t>& overlaps, bool includeTriggers = false);
};

} // namespace nh
