/*
 * Turns presses and drags on screen controls into values of the input system's custom elements.
 * Each control belongs to the first pointer that presses it and ignores the others until that one
 * lets go. Release, or being disabled while held, writes zero so that no element stays stuck.
 */
#include "engine/ui/CustomControls.h"

#include <cmath>

#include "engine/input/InputSystem.h"
#include "engine/object/World.h"
#include "engine/reflect/TypeRegistry.h"

namespace nh {

NH_REGISTER(CustomButton, "CustomButton").Field("element", &CustomButton::element);

NH_REGISTER(CustomStick, "CustomStick")
    .Field("horizontalElement", &CustomStick::horizontalElement)
    .Field("verticalElement", &CustomStick::verticalElement)
    .Field("radius", &CustomStick::radius);

namespace {

// An empty name means the control drives nothing on that axis, and without a current world the
// value is dropped.
void SetElement(const std::string& element, float value) {
    if (element.empty()) return;
    if (World* world = World::CurrentOrNull()) InputSystem::Of(*world).SetCustomElement(element, value);
}

} // namespace

void CustomButton::OnPointerDown(PointerEventData& data) {
    if (pointer_ != NoPointer) return; // a second finger on a held button changes nothing
    pointer_ = data.pointerId;
    SetElement(element, 1);
}

void CustomButton::OnPointerUp(PointerEventData& data) {
    if (data.pointerId != pointer_) return;
    pointer_ = NoPointer;
    SetElement(element, 0);
}

void CustomButton::OnDisable() {
    // Not held means zero was already written; writing again could wipe a value that another
    // control holds on the same element.
    if (pointer_ == NoPointer) return;
    pointer_ = NoPointer;
    SetElement(element, 0);
}

void CustomStick::OnPointerDown(PointerEventData& data) {
    if (pointer_ != NoPointer) return;
    pointer_ = data.pointerId;
    origin_ = data.position;
    Write({});
}

void CustomStick::OnDrag(PointerEventData& data) {
    if (data.pointerId != pointer_) return;
    const float reach = radius > 0 ? radius : 1.0f;
    Vector2 v = (data.position - origin_) / reach;
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    // Only longer drags are shortened, keeping their direction: with radius 80, (120, 160) becomes
    // (1.5, 2), length 2.5, and then (0.6, 0.8).
    if (length > 1) v = v / length;
    Write(v);
}

void CustomStick::OnPointerUp(PointerEventData& data) {
    if (data.pointerId != pointer_) return;
    pointer_ = NoPointer;
    Write({});
}

void CustomStick::OnDisable() {
    if (pointer_ == NoPointer) return;
    pointer_ = NoPointer;
    Write({});
}

void CustomStick::Write(Vector2 value) {
    value_ = value;
    SetElement(horizontalElement, value.x);
    SetElement(verticalElement, value.y);
}

} // namespace nh
