/*
 * Turns the engine's pointer events into press, drag and release calls on a puzzle piece. A press
 * sets the held flag, Update sends drags while it stands, and a release or a disable clears it.
 * The tracked variant swaps in a touch position where needed and measures movement between frames.
 */
#include "interactables/ClickableObject.h"

#include "core/input/MobileController.h"
#include "engine/input/InputSystem.h"
#include "engine/object/World.h"
#include "engine/reflect/TypeRegistry.h"

namespace OrsolinClone {

NH_REGISTER(ClickableObject, "ClickableObject");

NH_REGISTER(PointerTrackedClickable, "PointerTrackedClickable")
    .Base<ClickableObject>()
    .Field("TouchDist", &PointerTrackedClickable::TouchDist)
    .Field("PointerOld", &PointerTrackedClickable::PointerOld)
    .Field("PointerId", &PointerTrackedClickable::PointerId)
    .Field("Pressed", &PointerTrackedClickable::Pressed);

void ClickableObject::OnPointerDown(nh::PointerEventData&) {
    // Set before the call, so MouseDown already sees isHeld. A piece that takes presses only is
    // never held and gets neither drags nor a release.
    held_ = TakesDrags();
    MouseDown(PointerPosition());
}

void ClickableObject::OnPointerUp(nh::PointerEventData&) {
    // Drops the release of a press that OnDisable has already forgotten.
    if (!held_) return;
    held_ = false;
    MouseUp(PointerPosition());
}

void ClickableObject::Update() {
    if (held_) MouseDrag(PointerPosition(), true);
}

// A piece switched off in the middle of a drag forgets it: switched on again it is not held.
void ClickableObject::OnDisable() { held_ = false; }

nh::Vector2 ClickableObject::PointerPosition() {
    nh::World* world = &gameObject().world();
    return world ? nh::InputSystem::Of(*world).mousePosition() : nh::Vector2::zero();
}

nh::Vector2 PointerTrackedClickable::PointerPosition() {
    nh::World* world = &gameObject().world();
    if (!world) return lastPointer_;
    const nh::InputSystem& input = nh::InputSystem::Of(*world);
    if (!MobileController::isTouchControls) {
        lastPointer_ = input.mousePosition();
    } else if (PointerId >= 0 && PointerId < input.touchCount()) {
        lastPointer_ = input.touches()[size_t(PointerId)].position;
    }
    return lastPointer_;
}

void PointerTrackedClickable::Update() {
    ClickableObject::Update();
    if (!Pressed) {
        TouchDist = nh::Vector2::zero();
        return;
    }
    const nh::Vector2 pointer = PointerPosition();
    TouchDist = pointer - PointerOld;
    PointerOld = pointer;
}

} // namespace OrsolinClone
