/*
 * Turns presses, drags and navigation keys into a value kept between two limits, and shows it by
 * moving the anchors of a fill and a handle. The input handlers work out a new value and pass it
 * down to Set, which clamps, stores, redraws and then raises the event. Enabling the slider clamps
 * and redraws without an event. The fill and handle also serve as input, since their parent
 * rectangle is the area a drag is measured against.
 */
#include "engine/ui/Slider.h"

#include <cmath>

#include "engine/base/Mathf.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/RectTransform.h"

namespace nh {

float Slider::ClampValue(float v) const {
    // NaN compares false with both limits, so it would slip through the checks below.
    if (std::isnan(v)) v = minValue;
    // In this order, so a reversed range (min above max) still gives a value inside it.
    if (v < minValue)
        v = minValue;
    else if (v > maxValue)
        v = maxValue;
    // With the default rounding mode ties go to the even number: 2.5 gives 2 and 3.5 gives 4.
    if (wholeNumbers) v = std::nearbyint(v);
    return v;
}

void Slider::Set(float v, bool notify) {
    v = ClampValue(v);
    // An unchanged value is still redrawn, since a new limit also comes through here: 5 in 0..10
    // stays 5 when the maximum becomes 20, but its handle must move from 0.5 to 0.25.
    if (value == v) {
        UpdateVisuals();
        return;
    }
    value = v;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(value);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

float Slider::normalizedValue() const {
    if (Mathf::Approximately(minValue, maxValue)) return 0;
    return Mathf::InverseLerp(minValue, maxValue, value);
}

void Slider::SetNormalizedValue(float t) { SetValue(Mathf::Lerp(minValue, maxValue, t)); }

void Slider::SetMinValue(float v) {
    minValue = v;
    Set(value, true);
}

void Slider::SetMaxValue(float v) {
    maxValue = v;
    Set(value, true);
}

void Slider::SetWholeNumbers(bool whole) {
    wholeNumbers = whole;
    Set(value, true);
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    // Clamped directly rather than through Set, so a field value outside the range is corrected
    // without raising onValueChanged.
    value = ClampValue(value);
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    const int axis = horizontal() ? 0 : 1;
    const float n = normalizedValue();
    if (RectTransform* fill = fillRect.Get()) {
        Vector2 lo{0, 0}, hi{1, 1};
        // The fill grows from the edge where the direction starts: at n = 0.3 it covers 0 to 0.3,
        // or 0.7 to 1 when reversed.
        if (reversed())
            lo[axis] = 1 - n;
        else
            hi[axis] = n;
        fill->anchorMin = lo;
        fill->anchorMax = hi;
    }
    if (RectTransform* handle = handleRect.Get()) {
        Vector2 lo{0, 0}, hi{1, 1};
        // Both anchors meet at one point on this axis, so the handle moves along it without
        // stretching.
        lo[axis] = hi[axis] = reversed() ? 1 - n : n;
        handle->anchorMin = lo;
        handle->anchorMax = hi;
    }
}

void Slider::UpdateDrag(const PointerEventData& data) {
    RectTransform* area = nullptr;
    // The handle's anchors are fractions of its parent, so the pointer is measured against that
    // same rectangle.
    if (RectTransform* h = handleRect.Get()) area = h->parentRect();
    if (!area)
        if (RectTransform* f = fillRect.Get()) area = f->parentRect();
    if (!area) area = GetComponent<RectTransform>();
    if (!area) return;
    const int axis = horizontal() ? 0 : 1;
    const UiRect r = area->rect();
    const float span = axis == 0 ? r.width : r.height;
    if (span <= 0) return;
    const Vector2 local = area->ScreenToLocal(data.position);
    // Measured from the low edge, as the local origin may lie inside the area: x = -50, width 200
    // and local 0 give 0.25.
    float t = Mathf::Clamp01((local[axis] - (axis == 0 ? r.x : r.y)) / span);
    if (reversed()) t = 1 - t;
    SetNormalizedValue(t);
}

void Slider::OnPointerDown(PointerEventData& data) {
    Selectable::OnPointerDown(data);
    if (IsInteractable()) UpdateDrag(data);
}

void Slider::OnDrag(PointerEventData& data) {
    if (IsInteractable()) UpdateDrag(data);
}

void Slider::OnMove(AxisEventData& data) {
    if (!isActiveAndEnabled() || !IsInteractable()) {
        Selectable::OnMove(data);
        return;
    }
    // Whole numbers need a step of 1: on a range of 0 to 3 a tenth is 0.3, and 1.3 would round
    // back to 1.
    const float step = wholeNumbers ? 1.0f : (maxValue - minValue) * 0.1f;
    const float sign = reversed() ? -1.0f : 1.0f;
    const bool along = horizontal() ? (data.moveDir == MoveDirection::Left || data.moveDir == MoveDirection::Right)
                                    : (data.moveDir == MoveDirection::Up || data.moveDir == MoveDirection::Down);
    if (!along) {
        Selectable::OnMove(data);
        return;
    }
    const bool increase = data.moveDir == MoveDirection::Right || data.moveDir == MoveDirection::Up;
    data.used = true;
    // A reversed slider flips the sign, so the handle still moves the way the key points: from
    // right to left, Right lowers the value.
    SetValue(value + (increase ? step : -step) * sign);
}

NH_REGISTER_ENUM(SliderDirection, {"LeftToRight", SliderDirection::LeftToRight},
                 {"RightToLeft", SliderDirection::RightToLeft}, {"BottomToTop", SliderDirection::BottomToTop},
                 {"TopToBottom", SliderDirection::TopToBottom});

NH_REGISTER(Slider, "Slider")
    .Base<Selectable>()
    .Field("minValue", &Slider::minValue)
    .Field("maxValue", &Slider::maxValue)
    .Field("wholeNumbers", &Slider::wholeNumbers)
    .Field("value", &Slider::value)
    .Field("direction", &Slider::direction)
    .Field("fillRect", &Slider::fillRect)
    .Field("handleRect", &Slider::handleRect)
    .Field("onValueChanged", &Slider::onValueChanged)
    .Op("SetValue", &Slider::SetValue)
    .Op("SetValueWithoutNotify", &Slider::SetValueWithoutNotify)
    .Op("SetMinValue", &Slider::SetMinValue)
    .Op("SetMaxValue", &Slider::SetMaxValue);

} // namespace nh
