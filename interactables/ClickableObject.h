#pragma once

#include "engine/base/Vector2.h"
#include "engine/object/Component.h"
#include "engine/ui/EventData.h"

namespace OrsolinClone {

// The base of every piece a pointer presses, drags and releases in a close-up puzzle. The engine's
// pointer events on the piece's collider (mouse or touch, through the world pointer cast) arrive as
// MouseDown, MouseDrag and MouseUp with a zero point; the gamepad's virtual cursor calls the same three
// with its own position. Subclasses call the base operation first and then act.
class ClickableObject : public nh::Component,
                        public nh::PointerDownHandler,
                        public nh::DragHandler,
                        public nh::PointerUpHandler {
public:
    virtual void MouseDown(nh::Vector2 mouse) {}
    virtual void MouseDrag(nh::Vector2 mouse, bool convertFromScreen) {}
    virtual void MouseUp(nh::Vector2 mouse) {}
    virtual void MouseOver(nh::Component* mouse) {}
    virtual void MouseExit(nh::Component* mouse) {}

    void OnPointerDown(nh::PointerEventData&) override { MouseDown({}); }
    void OnDrag(nh::PointerEventData&) override { MouseDrag({}, true); }
    void OnPointerUp(nh::PointerEventData&) override { MouseUp({}); }
};

} // namespace OrsolinClone
