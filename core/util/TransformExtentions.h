#pragma once

#include <string_view>
#include <vector>

#include "engine/base/Quaternion.h"
#include "engine/base/Vector2.h"
#include "engine/base/Vector3.h"
#include "engine/tween/Tween.h"

namespace nh {
class Transform;
class GameObject;
} // namespace nh

// Pose edits and measures on transforms. Angles in degrees; "XZ" means the horizontal plane.
struct TransformExtentions {
    static float DistCheap(const nh::Transform& a, const nh::Transform& b);
    // SetParentZero, then the given local pose.
    static void SetParent(nh::Transform& transform, nh::Transform* parent, nh::Vector3 localPosition,
                          nh::Vector3 localEulerAngles);
    // Child of the parent at its origin, with no local rotation.
    static void SetParentZero(nh::Transform& transform, nh::Transform* parent);
    static void SetPositionAndRotation(nh::Transform& transform, const nh::Transform& other);
    static void AddPosX(nh::Transform& transform, float amount);
    static void AddPosY(nh::Transform& transform, float amount);
    static void AddPosZ(nh::Transform& transform, float amount);
    static void AddLocalPosX(nh::Transform& transform, float amount);
    static void AddLocalPosZ(nh::Transform& transform, float amount);
    static void AddLocalEulerZ(nh::Transform& transform, float amount);
    // Faces the target's position taken at this transform's own height. Every caller passes true for
    // the lock flag and the flag changes nothing.
    static void LookAt(nh::Transform& transform, const nh::Transform& target, bool lockY);
    // Faces the target with its height in this transform's own space dropped.
    static void LookAtLocal(nh::Transform& transform, const nh::Transform& target);
    // Starts a tween that turns the world rotation to (0, angles.y, 0) over `duration`, the shortest way.
    static nh::Tween DORotateY(nh::Transform& transform, nh::Vector3 angles, float duration);
    static nh::Vector2 PosXZVec2(const nh::Transform& transform);
    static nh::Vector3 PosXZVec3(const nh::Transform& transform);
    // Not re-normalised.
    static nh::Vector2 ForwardXZ(const nh::Transform& transform);
    static float DistanceXZ(const nh::Transform& a, const nh::Transform& b);
    // Forward turned by the angle about the transform's own up axis.
    static nh::Vector3 DirHoriz(const nh::Transform& transform, float angle);
    // Forward turned by the angle about the transform's own left axis.
    static nh::Vector3 DirVert(const nh::Transform& transform, float angle);
    // Subtracts the angle from the world Euler x angle.
    static void RotateVert(nh::Transform& transform, float angle);
    static void SetPosRotLocal(nh::Transform& transform, nh::Vector3 localPosition, nh::Quaternion localRotation);
    static void SetPosRotLocal(nh::Transform& transform, const nh::Transform& other);
    // Every descendant with the tag, active or not, depth first: a child, its descendants, then the
    // next child. The parent itself is not included.
    static std::vector<nh::GameObject*> FindGameObjectsByTagInChildren(const nh::Transform& parent,
                                                                       std::string_view tag);
};
