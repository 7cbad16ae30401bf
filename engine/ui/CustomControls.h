#pragma once

#include <string>

#include "engine/base/Vector2.h"
#include "engine/object/Component.h"
#include "engine/ui/EventData.h"

namespace nh {

// On-screen controls that drive the input system's custom controller: the game reads them through
// its action maps like any other controller (an action bound to the custom element "Jump Button"
// fires while the button is held). Values count from the next frame's Input phase, as every custom
// element does. A control that is disabled or hidden while held lets go.

// Holds its element at 1 while a pointer presses it, 0 otherwise.
class CustomButton : public Component, public PointerDownHandler, public PointerUpHandler {
public:
    std::string element;

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    bool held() const { return pointer_ != NoPointer; }

protected:
    void OnDisable() override;

private:
    static constexpr int NoPointer = -1000;
    int pointer_ = NoPointer;
};

// A thumb stick: the drag from where the pointer pressed, divided by `radius` (pixels) and kept
// within the unit circle, on two elements; both go back to 0 on release.
class CustomStick : public Component, public PointerDownHandler, public DragHandler, public PointerUpHandler {
public:
    std::string horizontalElement = "Move X";
    std::string verticalElement = "Move Y";
    float radius = 80;

    void OnPointerDown(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    Vector2 value() const { return value_; }

protected:
    void OnDisable() override;

private:
    void Write(Vector2 value);

    static constexpr int NoPointer = -1000;
    int pointer_ = NoPointer;
    Vector2 origin_;
    Vector2 value_;
};

} // namespace nh
