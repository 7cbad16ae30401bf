#pragma once

#include "engine/base/Vector2.h"
#include "engine/object/Component.h"
#include "engine/ui/EventData.h"

namespace OrsolinClone {

// The base of every piece a pointer presses, drags and releases in the close-up puzzles. The engine's
// pointer events on the piece's collider (mouse or touch) arrive as MouseDown, then MouseDrag every
// frame while the press is held, then MouseUp; the gamepad's virtual cursor calls the same three.
// Subclasses call the base operation first and then act.
class ClickableObject : public nh::Component, public nh::PointerDownHandler, public nh::PointerUpHandler {
public:
    virtual void MouseDown(nh::Vector2 mouse) {}
    virtual void MouseDrag(nh::Vector2 mouse, bool convertFromScreen) {}
    virtual void MouseUp(nh::Vector2 mouse) {}
    virtual void MouseOver(nh::Vector2 mouse) {}
    virtual void MouseExit(nh::Vector2 mouse) {}

    void OnPointerDown(nh::PointerEventData& data) override;
    void OnPointerUp(nh::PointerEventData& data) override;
    void Update() override;
    void OnDisable() override;

    bool isHeld() const { return held_; }

protected:
    // Where the pointer is for this piece: the mouse, unless the piece reads a touch.
    virtual nh::Vector2 PointerPosition();
    // Whether the piece takes drags and releases, or presses only.
    virtual bool TakesDrags() const { return true; }

private:
    bool held_ = false;
};

// A piece dragged by the pointer that also follows it frame by frame: with touch controls on, the
// pointer is the touch `PointerId`; a touch that is not there leaves the last position in place.
class PointerTrackedClickable : public ClickableObject {
public:
    nh::Vector2 TouchDist; // pointer movement of the last frame while Pressed
    nh::Vector2 PointerOld;
    int PointerId = 0;
    bool Pressed = false; // turns on the per-frame tracking; set in scene data

    void Update() override;

protected:
    nh::Vector2 PointerPosition() override;

private:
    nh::Vector2 lastPointer_;
};

} // namespace OrsolinClone
