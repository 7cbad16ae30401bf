/*
 * Bends bones when a collider is struck and eases them back over the duration. Hit finds the
 * struck collider's entry and records one Bend per bone in active_. LateUpdate then ages each
 * Bend, applies the rotation that BendOf works out from Amount, and drops it when its time is up.
 * Each Bend keeps the pose without the bend (base) and the pose last set (written), so bends do
 * not pile up from frame to frame.
 */
#include "engine/anim/HitReaction.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Mathf.h"
#include "engine/object/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Time.h"

namespace nh {

using HitReactionPoint = HitReaction::HitPoint;
NH_REGISTER(HitReactionPoint, "HitReaction.HitPoint")
    .Field("collider", &HitReaction::HitPoint::collider)
    .Field("bones", &HitReaction::HitPoint::bones)
    .Field("weight", &HitReaction::HitPoint::weight);

NH_REGISTER(HitReaction, "HitReaction")
    .Field("effectorHitPoints", &HitReaction::effectorHitPoints)
    .Field("boneHitPoints", &HitReaction::boneHitPoints)
    .Field("duration", &HitReaction::duration)
    .Field("degreesPerForce", &HitReaction::degreesPerForce)
    .Field("maxDegrees", &HitReaction::maxDegrees);

bool HitReaction::Hit(const Component* collider, Vector3 force, Vector3 point) {
    const HitPoint* found = nullptr;
    // Effector points are searched first, so they win if a collider is in both lists.
    for (const auto* list : {&effectorHitPoints, &boneHitPoints})
        for (const HitPoint& p : *list)
            if (!found && collider && p.collider.Get() == collider) found = &p;
    if (!found || force.sqrMagnitude() < 1e-12f) return false;
    // With degreesPerForce 2 and maxDegrees 30, a force of 20 gives 30, not 40; a weight of 0.5
    // then gives the next bone 15.
    float degrees = std::min(maxDegrees, force.magnitude() * degreesPerForce);
    for (const Ref<Transform>& ref : found->bones) {
        Transform* bone = ref.Get();
        if (!bone) continue;
        // Bend the bone about the axis that turns its part from the hit point along the force.
        Vector3 lever = point - bone->position();
        if (lever.sqrMagnitude() < 1e-8f) lever = Vector3::up();
        Vector3 axis = Vector3::Cross(lever, force);
        // The force runs through the bone's origin here, so it has no turning axis of its own; a
        // vertical force has none with up either and the bone is skipped.
        if (axis.sqrMagnitude() < 1e-10f) axis = Vector3::Cross(Vector3::up(), force);
        if (axis.sqrMagnitude() < 1e-10f) continue;
        auto same = std::find_if(active_.begin(), active_.end(), [&](const Bend& b) { return b.bone.Get() == bone; });
        Bend bend;
        // A bone hit again keeps its old base; its current rotation still contains the earlier
        // bend.
        if (same != active_.end()) {
            bend.base = same->base;
            bend.written = same->written;
            active_.erase(same);
        } else {
            bend.base = bone->localRotation();
            bend.written = bend.base;
        }
        bend.bone = bone;
        bend.axis = axis.normalized();
        bend.degrees = degrees;
        active_.push_back(bend);
        degrees *= found->weight;
    }
    return true;
}

float HitReaction::Amount(const Bend& bend) const {
    if (duration <= 0 || bend.time >= duration) return 0;
    const float t = bend.time / duration;
    // Halfway through, a quarter is left: 20 degrees become 5.
    return bend.degrees * (1 - t) * (1 - t); // strongest at the blow, easing out
}

Quaternion HitReaction::BendOf(const Transform& bone) const {
    for (const Bend& b : active_)
        if (b.bone.Get() == &bone) {
            const Quaternion parent = bone.parent() ? bone.parent()->rotation() : Quaternion::identity();
            // The axis is stored in world space, but local rotations are relative to the parent.
            const Vector3 localAxis = Quaternion::Inverse(parent) * b.axis;
            return Quaternion::AngleAxis(Amount(b), localAxis);
        }
    return Quaternion::identity();
}

void HitReaction::LateUpdate() {
    const float dt = Time::deltaTime();
    for (Bend& b : active_) {
        Transform* bone = b.bone.Get();
        if (!bone) continue;
        // What animates the bone wrote a fresh pose this frame: bend that one; otherwise bend the pose it kept.
        if (Quaternion::Angle(bone->localRotation(), b.written) > 0.01f) b.base = bone->localRotation();
        b.time += dt;
        b.written = BendOf(*bone) * b.base;
        bone->SetLocalRotation(b.written);
    }
    std::erase_if(active_, [&](const Bend& b) {
        if (b.bone.Get() && b.time < duration) return false;
        // Put back the unbent pose, or the last bend would remain.
        if (Transform* bone = b.bone.Get()) bone->SetLocalRotation(b.base);
        return true;
    });
}

} // namespace nh
