#pragma once

#include "core/util/MinMaxPair.h"
#include "engine/base/Quaternion.h"
#include "engine/base/Vector3.h"
#include "engine/object/Ref.h"

namespace nh {
class Transform;
class Animator;
class InputPlayer;
} // namespace nh

namespace OrsolinClone {

// Turns look input (mouse or stick axes, or touch swipes) into yaw of a turned transform and pitch of
// a pitched transform. A plain object owned by whoever looks (the body, the photo camera); it acts
// only when its owner calls it.
class MouseLook {
public:
    float XSensitivity = 2;
    float YSensitivity = 2;
    float slowLookMulti = 0.8f; // recomputed every step: 0.4 while SlowLook, else 1
    bool SlowLook = false;
    bool ClampVerticalRotation = true;
    MinMaxPair VerticalAxisRange{-80.0f, 80.0f};
    bool InvertVertical = false;
    bool ClampHorzontalRotation = false;
    MinMaxPair HorizontalAxisRange{-90.0f, 90.0f};
    bool isSmooth = false;
    float SmoothTime = 5;
    bool LockCursor = true;
    // Desktop builds capture the system cursor (relative mouse) while LockCursor is set and touch
    // controls are off, so mouse look never leaves the window; the mobile rule leaves it free always.
    bool CaptureCursor = false;

    nh::Quaternion characterTargetRot;
    nh::Quaternion cameraTargetRot;
    nh::Ref<nh::Transform> transform;
    nh::Vector3 itemMove;

    // Remembers the turned transform and both transforms' current local rotations as the targets.
    void Init(nh::Transform& turned, nh::Transform& pitched);
    // The held-item sway (when an animator is given), then one look step.
    void LookRotation(nh::Transform& turned, nh::Transform& pitched, nh::Animator* itemAnimator);
    // One look step: yaw of `turned`, pitch of `pitched`, clamps and smoothing, then the cursor update.
    void LookRotation(nh::Transform& turned, nh::Transform& pitched);
    // While LockCursor is set the cursor stays free (captured instead when CaptureCursor applies).
    void UpdateCursorLock();
    // LockCursor = flag; false frees the system cursor (unlocked and visible).
    void SetCursorLock(bool flag);

    // Clamps the rotation's angle about one axis (0 x, 1 y) to `range` degrees, as a quaternion
    // normalised to w = 1.
    static nh::Quaternion ClampAxis(nh::Quaternion q, int axis, const MinMaxPair& range);
};

} // namespace OrsolinClone
