/*
 * Reads, edits and measures transform poses through free-standing helpers that keep no state. The
 * edits read a whole position or angle set, change one part and write it all back, in world or
 * local space as the method's name tells. The horizontal measures drop y, and the tag search walks
 * the hierarchy below a transform recursively.
 */
#include "core/util/TransformExtentions.h"

#include "engine/tween/TransformTweens.h"

#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"

float TransformExtentions::DistCheap(const nh::Transform& a, const nh::Transform& b) {
    // Height counts here, unlike in DistanceXZ.
    return nh::Vector3::Distance(a.position(), b.position());
}

void TransformExtentions::SetParent(nh::Transform& transform, nh::Transform* parent, nh::Vector3 localPosition,
                                    nh::Vector3 localEulerAngles) {
    // The parent comes first because the local pose set below is measured against it.
    SetParentZero(transform, parent);
    transform.SetLocalPosition(localPosition);
    transform.SetLocalEulerAngles(localEulerAngles);
}

void TransformExtentions::SetParentZero(nh::Transform& transform, nh::Transform* parent) {
    transform.SetParent(parent);
    // Clears whatever local offset the change of parent left, so the child sits exactly on the
    // parent's origin.
    transform.SetLocalPosition(nh::Vector3::zero());
    transform.SetLocalRotation(nh::Quaternion::identity());
}

void TransformExtentions::SetPositionAndRotation(nh::Transform& transform, const nh::Transform& other) {
    // Copies the world pose, so the two match even under different parents; SetPosRotLocal copies
    // the local values instead.
    transform.SetPositionAndRotation(other.position(), other.rotation());
}

void TransformExtentions::AddPosX(nh::Transform& transform, float amount) {
    // Moves along the world axis, whichever way the transform or its parent is turned.
    nh::Vector3 p = transform.position();
    p.x += amount;
    transform.SetPosition(p);
}
void TransformExtentions::AddPosY(nh::Transform& transform, float amount) {
    nh::Vector3 p = transform.position();
    p.y += amount;
    transform.SetPosition(p);
}
void TransformExtentions::AddPosZ(nh::Transform& transform, float amount) {
    nh::Vector3 p = transform.position();
    p.z += amount;
    transform.SetPosition(p);
}
void TransformExtentions::AddLocalPosX(nh::Transform& transform, float amount) {
    // Moves along the parent's x axis, since a local position is expressed in the parent's space.
    nh::Vector3 p = transform.localPosition();
    p.x += amount;
    transform.SetLocalPosition(p);
}
void TransformExtentions::AddLocalPosZ(nh::Transform& transform, float amount) {
    nh::Vector3 p = transform.localPosition();
    p.z += amount;
    transform.SetLocalPosition(p);
}
void TransformExtentions::AddLocalEulerZ(nh::Transform& transform, float amount) {
    nh::Vector3 e = transform.localEulerAngles();
    e.z += amount;
    transform.SetLocalEulerAngles(e);
}

void TransformExtentions::LookAt(nh::Transform& transform, const nh::Transform& target, bool) {
    nh::Vector3 point = target.position();
    // Levels the aim: from height 1, a target at (4, 3, 0) is looked at as (4, 1, 0), so a height
    // difference adds no tilt.
    point.y = transform.position().y;
    transform.LookAt(point);
}

void TransformExtentions::LookAtLocal(nh::Transform& transform, const nh::Transform& target) {
    // Works in the transform's own space, so on a tilted object the dropped height is the one
    // along its own up axis, not the world's.
    nh::Vector3 local = transform.InverseTransformPoint(target.position());
    local.y = 0.0f;
    // LookAt takes a world point, so the flattened one is converted back first.
    transform.LookAt(transform.TransformPoint(local));
}

nh::Vector2 TransformExtentions::PosXZVec2(const nh::Transform& transform) {
    const nh::Vector3 p = transform.position();
    // World z lands in the y of the 2D vector; code that goes back to 3D must undo this.
    return {p.x, p.z};
}
nh::Vector3 TransformExtentions::PosXZVec3(const nh::Transform& transform) {
    const nh::Vector3 p = transform.position();
    return {p.x, 0.0f, p.z};
}
nh::Tween TransformExtentions::DORotateY(nh::Transform& transform, nh::Vector3 angles, float duration) {
    // Only angles.y is used; x and z are set to 0, so any tilt is gone when the tween ends.
    return nh::TweenRotate(transform, {0, angles.y, 0}, duration, nh::RotateMode::Fast);
}

nh::Vector2 TransformExtentions::ForwardXZ(const nh::Transform& transform) {
    const nh::Vector3 f = transform.forward();
    // The length shrinks as forward tilts: pitched by 60 degrees it is 0.5, so normalise it where
    // a pure direction is needed.
    return {f.x, f.z};
}
float TransformExtentions::DistanceXZ(const nh::Transform& a, const nh::Transform& b) {
    // Points (0, 0, 0) and (3, 9, 4) are 5 apart here, as the 9 of height is ignored.
    return nh::Vector2::Distance(PosXZVec2(a), PosXZVec2(b));
}

nh::Vector3 TransformExtentions::DirHoriz(const nh::Transform& transform, float angle) {
    return nh::Quaternion::AngleAxis(angle, transform.up()) * transform.forward();
}
nh::Vector3 TransformExtentions::DirVert(const nh::Transform& transform, float angle) {
    // The negated right axis makes a positive angle turn the opposite way from one about right,
    // matching the subtraction in RotateVert.
    return nh::Quaternion::AngleAxis(angle, -transform.right()) * transform.forward();
}

void TransformExtentions::RotateVert(nh::Transform& transform, float angle) {
    nh::Vector3 e = transform.eulerAngles();
    e.x -= angle;
    transform.SetEulerAngles(e);
}

void TransformExtentions::SetPosRotLocal(nh::Transform& transform, nh::Vector3 localPosition,
                                         nh::Quaternion localRotation) {
    transform.SetLocalPosition(localPosition);
    transform.SetLocalRotation(localRotation);
}
void TransformExtentions::SetPosRotLocal(nh::Transform& transform, const nh::Transform& other) {
    // Local values are taken unchanged, so the world poses agree only when the parents' do.
    SetPosRotLocal(transform, other.localPosition(), other.localRotation());
}

namespace {
void CollectTagged(const nh::Transform& parent, std::string_view tag, std::vector<nh::GameObject*>& out) {
    for (nh::Transform* child : parent.children()) {
        if (child->gameObject().CompareTag(tag)) out.push_back(&child->gameObject());
        // Runs for untagged children too, so a tagged object below an untagged one is still found.
        CollectTagged(*child, tag, out);
    }
}
} // namespace

std::vector<nh::GameObject*> TransformExtentions::FindGameObjectsByTagInChildren(const nh::Transform& parent,
                                                                                 std::string_view tag) {
    // The pointers do not own the objects and must not be kept beyond their lives.
    std::vector<nh::GameObject*> out;
    CollectTagged(parent, tag, out);
    return out;
}
