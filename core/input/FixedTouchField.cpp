#include "core/input/FixedTouchField.h"

#include "engine/input/InputSystem.h"
#include "engine/object/World.h"
#include "engine/reflect/TypeRegistry.h"

// Measured before the overlay copies the drag out, so the look gets this frame's drag.
NH_REGISTER(FixedTouchField, "FixedTouchField").Order(-10).Field("UseTracker", &FixedTouchField::UseTracker);

void FixedTouchField::OnPointerDown(nh::PointerEventData& data) {
    Pressed = true;
    OriginalTouches = nh::InputSystem::Of(world()).touchCount();
    OriginalId = PointerId = data.pointerId;
    PointerOld = data.position;
}

void FixedTouchField::OnPointerUp(nh::PointerEventData&) { Pressed = false; }

void FixedTouchField::OnDisable() { Pressed = false; }

void FixedTouchField::Update() {
    if (!Pressed) {
        TouchDist = {};
        return;
    }
    const nh::InputSystem& input = nh::InputSystem::Of(world());
    const std::vector<nh::Touch>& touches = input.touches();
    if (touches.empty()) {
        // Mouse play: the field follows the mouse.
        TouchDist = input.mousePosition() - PointerOld;
        PointerOld = input.mousePosition();
        return;
    }
    for (const nh::Touch& touch : touches)
        if (touch.fingerId == PointerId) {
            TouchDist = touch.position - PointerOld;
            PointerOld = touch.position;
            return;
        }
    // The finger is gone but others stay: no look this frame, and the next drag is measured from
    // where the remaining finger is, not from where the lost one was.
    TouchDist = {};
    PointerId = touches.front().fingerId;
    PointerOld = touches.front().position;
}
