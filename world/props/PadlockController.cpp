/*
 * Runs a lock of four number wheels. A click or SetTargetPosition only chooses a wheel's target;
 * Turn, called from Update, moves the wheel one digit at a time. When a wheel comes to rest on its
 * target it calls CheckCombination through the link that PadlockController::Start gave it, and a
 * full match plays the opening animation.
 */
#include "world/props/PadlockController.h"

#include <cmath>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/base/Log.h"
#include "engine/base/Mathf.h"
#include "engine/base/StringHash.h"
#include "engine/input/InputSystem.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/time/Time.h"

NH_REGISTER(CylinderController, "CylinderController")
    .Field("CurrentPosition", &CylinderController::CurrentPosition)
    .Op("SetTargetPosition", &CylinderController::SetTargetPosition)
    .Op("OnMouseDown", &CylinderController::OnMouseDown);
NH_REGISTER(PadlockController, "PadlockController")
    .Field("Combination", &PadlockController::Combination)
    .Op("CheckCombination", &PadlockController::CheckCombination);

namespace {

// The remainder of a negative number is negative in C++, hence the added 10: -1 becomes 9, and 12
// becomes 2.
int Wrap10(int value) { return ((value % 10) + 10) % 10; }

// True when the left button went down this frame over a collider of `object` (through the main camera, at
// the screen's centre while the cursor is locked).
bool ClickedOn(nh::World& world, const nh::GameObject& object) {
    nh::InputSystem& input = nh::InputSystem::Of(world);
    if (!input.GetMouseButtonDown(0)) return false;
    const nh::Camera* camera = nh::Camera::main();
    if (!camera) return false;
    const nh::Vector2 point = input.cursorLockMode() == nh::CursorLockMode::Locked
                                  ? nh::Vector2{camera->pixelWidth() * 0.5f, camera->pixelHeight() * 0.5f}
                                  : input.mousePosition();
    nh::RaycastHit hit;
    // The collider hit must belong to this very object; one on a child does not count.
    return nh::Physics::Raycast(camera->ScreenPointToRay(point), hit) && hit.collider &&
           &hit.collider->gameObject() == &object;
}

} // namespace

void CylinderController::Start() {
    CurrentPosition = Wrap10(CurrentPosition);
    CurrentTarget = CurrentPosition;
    nh::Vector3 angles = transform().localEulerAngles();
    initialRotation = angles.z;
    // The angle set in the scene stands for digit 0, and the starting digit is added to it.
    angles.z = initialRotation + angleBetweenPositions * CurrentPosition;
    transform().SetLocalEulerAngles(angles);
}

void CylinderController::SetTargetPosition(int target) {
    CurrentTarget = Wrap10(target);
    CheckPosition();
}

void CylinderController::OnMouseDown() {
    // Counts from CurrentPosition, which changes only when a step ends, so repeated clicks during
    // an upward step do not add up.
    CurrentTarget = Wrap10(CurrentPosition + 1);
    CheckPosition();
}

void CylinderController::CheckPosition() {
    if (CurrentTarget == CurrentPosition) return;
    // Steps needed each way round the wheel. From 1 to 9, up is 8 and down is 2, so it turns down
    // through 0; a tie of 5 also goes down.
    const int up = Wrap10(CurrentTarget - CurrentPosition);
    const int down = Wrap10(CurrentPosition - CurrentTarget);
    direction = down <= up;
}

void CylinderController::Update() {
    if (ClickedOn(world(), gameObject())) OnMouseDown();
    Turn();
}

void CylinderController::Turn() {
    nh::Transform& t = transform();
    // Start angle, end angle and time are taken once per step, and the steps below work from them.
    if (!Moving) {
        if (CurrentPosition == CurrentTarget) return;
        CheckPosition();
        startRotation = t.localEulerAngles().z;
        endRotation = startRotation + (direction ? -angleBetweenPositions : angleBetweenPositions);
        startRotationTime = nh::Time::time();
        Moving = true;
    }
    // Elapsed time is used directly as progress, so a step lasts one second.
    const float progress = nh::Mathf::Clamp01(nh::Time::time() - startRotationTime);
    nh::Vector3 angles = t.localEulerAngles();
    // From 10 to -26 the difference is -36, so half way gives -8.
    angles.z = startRotation + nh::Mathf::DeltaAngle(startRotation, endRotation) * progress;
    t.SetLocalEulerAngles(angles);
    // Angles read back as 0..360 while the end may lie outside it (-26): compare the way round.
    if (std::fabs(nh::Mathf::DeltaAngle(t.localEulerAngles().z, endRotation)) > 0.01f) return;
    Moving = false;
    // One step moves one digit. If the target is further off, the next Update starts another step,
    // and the lock is not asked until the target is reached.
    CurrentPosition = direction ? Wrap10(CurrentPosition - 1) : Wrap10(CurrentPosition + 1);
    if (CurrentPosition != CurrentTarget) return;
    if (PadlockController* lock = padlockController.Get()) lock->CheckCombination();
}

void PadlockController::Start() {
    nh::Transform* body = transform().Find("BodyGroup");
    // A wheel that is not found leaves its slot empty, and CheckCombination then returns false.
    Cylinders.assign(4, {});
    for (int i = 1; i <= 4; ++i) {
        nh::Transform* wheel = body ? body->Find("Cylinder" + std::to_string(i)) : nullptr;
        CylinderController* cylinder = wheel ? wheel->gameObject().GetComponent<CylinderController>() : nullptr;
        if (!cylinder) {
            nh::Log::Error("PadlockController on '", gameObject().name(),
                           "': no CylinderController on BodyGroup/Cylinder", i);
            continue;
        }
        Cylinders[i - 1] = cylinder;
        cylinder->padlockController = this;
    }
    anim = gameObject().GetComponent<nh::Animator>();
    // Stays off until the right combination switches it on.
    if (nh::Animator* animator = anim.Get()) animator->SetEnabled(false);
    unlockHash = nh::StringHash("OpenLock");
}

bool PadlockController::CheckCombination() {
    if (Combination.size() != 4 || Cylinders.size() != 4) return false;
    for (size_t i = 0; i < 4; ++i) {
        const CylinderController* cylinder = Cylinders[i].Get();
        // Wheels still turning do not count, which is why Turn clears Moving and updates the digit
        // before it calls here.
        if (!cylinder || cylinder->Moving || cylinder->CurrentPosition != Combination[i]) return false;
    }
    if (nh::Animator* animator = anim.Get()) {
        animator->SetEnabled(true);
        animator->Play(unlockHash);
    }
    // Set even when there is no animator to play the opening.
    opened = true;
    return true;
}
