#include "engine/physics/CharacterMotion.h"

#include <algorithm>
#include <cmath>

namespace nh {

namespace {

// The gap kept to surfaces even with a skin width of zero, so the next sweep does not start touching.
constexpr float MinimumGap = 0.001f;
constexpr int MaxSlides = 4;
constexpr float Probe = 1e-3f;

struct Mover {
    const CapsuleSweep& sweep;
    float gap;
    Vector3 position;

    // Moves along dir by up to distance; true when something stopped it short (or it ended touching).
    bool Move(Vector3 dir, float distance, CapsuleSweepHit& hit, float& moved) {
        moved = 0;
        if (distance <= 0) return false;
        // Probing a little further than needed makes a move that ends exactly at the skin count as touching.
        if (!sweep(position, dir, distance + gap + Probe, hit)) {
            position += dir * distance;
            moved = distance;
            return false;
        }
        moved = std::clamp(hit.distance - gap, 0.0f, distance);
        position += dir * moved;
        return true;
    }
};

Vector3 RemoveAlong(Vector3 v, Vector3 normal) { return v - normal * Vector3::Dot(v, normal); }

} // namespace

CharacterMoveResult MoveCharacter(Vector3 start, Vector3 motion, const CharacterMoveSettings& settings,
                                  const CapsuleSweep& sweep) {
    CharacterMoveResult result;
    Mover mover{sweep, std::max(settings.skinWidth, MinimumGap), start};
    const float walkableY = std::cos(Mathf::Clamp(settings.slopeLimit, 0.0f, 90.0f) * Mathf::Deg2Rad) - 1e-4f;
    const Vector3 horizontal{motion.x, 0, motion.z};
    const float rise = std::max(motion.y, 0.0f);
    const float fall = std::max(-motion.y, 0.0f);
    // No step is lifted on a rising move (a jump): lifted against a ledge it would come down on the
    // ledge's edge and land there, ending the jump where it began.
    const bool stepping =
        settings.wasGrounded && settings.stepOffset > 0 && horizontal.sqrMagnitude() > 1e-12f && motion.y <= 0;
    CapsuleSweepHit hit;
    float moved = 0;

    // Up: the rising part of the motion, plus the step offset lifted before walking.
    float stepGained = 0;
    const float up = rise + (stepping ? settings.stepOffset : 0.0f);
    if (up > 0) {
        const bool blocked = mover.Move(Vector3::up(), up, hit, moved);
        if (blocked && moved < rise + 1e-6f) result.flags |= CollisionFlags::Above;
        stepGained = std::max(0.0f, moved - rise);
    }

    // Sides: slide along what is in the way; walkable slopes are followed, steeper ones act as walls.
    auto slide = [&](Mover& m, CollisionFlags& flags) {
        Vector3 remaining = horizontal;
        for (int i = 0; i < MaxSlides && remaining.sqrMagnitude() > 1e-12f; ++i) {
            const float distance = remaining.magnitude();
            const Vector3 dir = remaining / distance;
            if (!m.Move(dir, distance, hit, moved)) break;
            remaining = dir * (distance - moved);
            if (hit.normal.y >= walkableY) {
                flags |= CollisionFlags::Below;
                remaining = RemoveAlong(remaining, hit.normal);
            } else if (hit.normal.y < -walkableY) {
                flags |= CollisionFlags::Above;
                remaining = RemoveAlong(remaining, hit.normal);
            } else {
                flags |= CollisionFlags::Sides;
                Vector3 wall{hit.normal.x, 0, hit.normal.z};
                wall = wall.sqrMagnitude() > 1e-10f ? wall.normalized() : hit.normal;
                remaining = RemoveAlong(remaining, wall);
                remaining.y = std::min(remaining.y, 0.0f);
            }
        }
    };
    const Vector3 beforeSides = mover.position;
    CollisionFlags sideFlags = CollisionFlags::None;
    slide(mover, sideFlags);
    if (stepGained > 0 && Any(sideFlags & CollisionFlags::Sides)) {
        // The lifted step met something: an overhang low enough to stop the lifted capsule may still
        // leave room at walking height (a crouched body under a table), so walk unlifted when that
        // gets further.
        Mover flat{sweep, mover.gap, beforeSides - Vector3{0, stepGained, 0}};
        CollisionFlags flatFlags = CollisionFlags::None;
        slide(flat, flatFlags);
        auto across = [&](Vector3 p) { return Vector3{p.x - beforeSides.x, 0, p.z - beforeSides.z}.sqrMagnitude(); };
        if (across(flat.position) > across(mover.position) + 1e-8f) {
            mover.position = flat.position;
            sideFlags = flatFlags;
            stepGained = 0;
        }
    }
    result.flags |= sideFlags;

    // Down: the falling part of the motion, plus the step taken; land on walkable ground, slide down
    // anything steeper.
    float down = fall + stepGained;
    Vector3 dir = Vector3::down();
    for (int i = 0; i < MaxSlides && down > 1e-7f; ++i) {
        if (!mover.Move(dir, down, hit, moved)) break;
        down -= moved;
        if (hit.normal.y >= walkableY) {
            result.flags |= CollisionFlags::Below;
            result.grounded = true;
            result.ground = hit;
            break;
        }
        if (hit.normal.y > 0) {
            result.flags |= CollisionFlags::Below;
            result.ground = hit;
        } else {
            result.flags |= CollisionFlags::Sides;
        }
        Vector3 slide = RemoveAlong(dir * down, hit.normal);
        down = slide.magnitude();
        if (down <= 1e-7f) break;
        dir = slide / down;
    }
    // Touching steep ground from above still counts as ground contact, as callers expect a "below" flag to.
    if (Any(result.flags & CollisionFlags::Below)) result.grounded = true;
    result.position = mover.position;
    return result;
}

} // namespace nh
