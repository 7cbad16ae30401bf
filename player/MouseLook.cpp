/*
 * Turns look input into rotations and keeps the system cursor in step with them. A look step
 * scales the axes or swipes, adds yaw to the turned transform's present rotation and pitch to the
 * stored cameraTargetRot, clamps, writes both transforms and then refreshes the cursor. Because
 * pitch accumulates in that stored target, Init must run before the first step.
 */
#include "player/MouseLook.h"

#include <cmath>

#include "core/input/MobileController.h"
#include "core/tables/InputNames.h"
#include "engine/anim/Animator.h"
#include "engine/base/Mathf.h"
#include "engine/input/InputSystem.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Time.h"

namespace OrsolinClone {

namespace {
nh::InputSystem& Input() { return nh::InputSystem::Of(nh::World::Current()); }
} // namespace

NH_REGISTER(MouseLook, "MouseLook")
    .Field("XSensitivity", &MouseLook::XSensitivity)
    .Field("YSensitivity", &MouseLook::YSensitivity)
    .Field("SlowLook", &MouseLook::SlowLook)
    .Field("ClampVerticalRotation", &MouseLook::ClampVerticalRotation)
    .Field("VerticalAxisRange", &MouseLook::VerticalAxisRange)
    .Field("InvertVertical", &MouseLook::InvertVertical)
    .Field("ClampHorzontalRotation", &MouseLook::ClampHorzontalRotation)
    .Field("HorizontalAxisRange", &MouseLook::HorizontalAxisRange)
    .Field("isSmooth", &MouseLook::isSmooth)
    .Field("SmoothTime", &MouseLook::SmoothTime)
    .Field("LockCursor", &MouseLook::LockCursor)
    .Field("CaptureCursor", &MouseLook::CaptureCursor);

// Run it again after other code turns the pitched transform; otherwise the next look step goes
// back to the pitch stored in cameraTargetRot.
void MouseLook::Init(nh::Transform& turned, nh::Transform& pitched) {
    transform = &turned;
    characterTargetRot = turned.localRotation();
    cameraTargetRot = pitched.localRotation();
}

void MouseLook::LookRotation(nh::Transform& turned, nh::Transform& pitched, nh::Animator* itemAnimator) {
    if (itemAnimator) {
        const nh::InputPlayer& input = Input().player();
        const float h = nh::Mathf::Clamp(input.GetAxis(InputNames::LookHorizontal), -1.0f, 1.0f);
        const float v = nh::Mathf::Clamp(input.GetAxis(InputNames::LookVertical), -1.0f, 1.0f);
        // Eases the sway towards the input by a share of the gap that depends on frame time: at
        // 1/60 s it is 0.05, so a sway of 0 with input 1 moves to 0.05. The clamp keeps a frame
        // longer than a third of a second from overshooting.
        itemMove += (nh::Vector3{h, v, 0} - itemMove) * nh::Mathf::Clamp01(nh::Time::deltaTime() * 3);
        itemAnimator->SetFloat("Look_Horizontal", itemMove.x);
        itemAnimator->SetFloat("Look_Vertical", itemMove.y);
    }
    LookRotation(turned, pitched);
}

void MouseLook::LookRotation(nh::Transform& turned, nh::Transform& pitched) {
    slowLookMulti = SlowLook ? 0.4f : 1.0f;
    float yaw, pitch;
    if (MobileController::isTouchControls) {
        yaw = MobileController::swipex * XSensitivity * 0.1f;
        pitch = MobileController::swipey * YSensitivity * 0.1f;
    } else {
        const nh::InputPlayer& input = Input().player();
        yaw = input.GetAxis(InputNames::LookHorizontal) * XSensitivity * slowLookMulti;
        pitch = input.GetAxis(InputNames::LookVertical) * YSensitivity * slowLookMulti;
    }
    if (InvertVertical) pitch = -pitch;

    // The yaw adds to the rotation the transform has now, so other code may turn the player meanwhile.
    characterTargetRot = turned.localRotation() * nh::Quaternion::AngleAxis(yaw, nh::Vector3::up());
    // Smoothing cuts the pitch step to a fifth: an input of 10 degrees moves the stored target by
    // 2.
    cameraTargetRot =
        cameraTargetRot * nh::Quaternion::AngleAxis(isSmooth ? -0.2f * pitch : -pitch, nh::Vector3::right());
    // Clamping the stored target keeps input past the limit from piling up, which would have to be
    // undone before the view turned back.
    if (ClampVerticalRotation) cameraTargetRot = ClampAxis(cameraTargetRot, 0, VerticalAxisRange);
    if (ClampHorzontalRotation) cameraTargetRot = ClampAxis(cameraTargetRot, 1, HorizontalAxisRange);

    if (isSmooth) {
        const float t = nh::Mathf::Clamp01(SmoothTime * nh::Time::deltaTime());
        turned.SetLocalRotation(nh::Quaternion::Slerp(turned.localRotation(), characterTargetRot, t));
        pitched.SetLocalRotation(nh::Quaternion::Slerp(pitched.localRotation(), cameraTargetRot, t));
    } else {
        turned.SetLocalRotation(characterTargetRot);
        pitched.SetLocalRotation(cameraTargetRot);
    }
    UpdateCursorLock();
}

nh::Quaternion MouseLook::ClampAxis(nh::Quaternion q, int axis, const MinMaxPair& range) {
    if (std::fabs(q.w) < 1e-6f) return q; // a half turn has no angle to clamp
    // For a turn about one axis, dividing by w leaves the tangent of half the angle. A 90 degree
    // pitch gives 1; with a limit of 80 the component becomes tan 40, about 0.84.
    q.x /= q.w;
    q.y /= q.w;
    q.z /= q.w;
    q.w = 1;
    float& component = axis == 0 ? q.x : q.y;
    const float angle = range.Clamp(2.0f * nh::Mathf::Rad2Deg * std::atan(component));
    component = std::tan(0.5f * nh::Mathf::Deg2Rad * angle);
    return nh::Quaternion::Normalize(q);
}

void MouseLook::UpdateCursorLock() {
    if (!LockCursor) return;
    nh::InputSystem& input = Input();
    const bool capture = CaptureCursor && !MobileController::isTouchControls;
    const nh::CursorLockMode mode = capture ? nh::CursorLockMode::Locked : nh::CursorLockMode::None;
    if (input.cursorLockMode() != mode) input.SetCursorLockMode(mode);
    if (input.cursorVisible() != !capture) input.SetCursorVisible(!capture);
}

void MouseLook::SetCursorLock(bool flag) {
    // Setting the flag takes hold at the next look step. Clearing it must free the cursor here,
    // because UpdateCursorLock returns early once LockCursor is false.
    LockCursor = flag;
    if (flag) return;
    nh::InputSystem& input = Input();
    input.SetCursorLockMode(nh::CursorLockMode::None);
    input.SetCursorVisible(true);
}

} // namespace OrsolinClone
