#pragma once

#include "engine/base/Vector2.h"
#include "engine/object/Component.h"
#include "engine/ui/EventData.h"

// A look field on the overlay: the drag of the finger that pressed it, frame by frame.
// The finger is followed by its id, not by its place in the frame's touch list, so another finger
// lifting never hands the field someone else's drag. When the finger is gone while others stay, the
// field gives (0, 0) and re-anchors on the first remaining touch. Without touches (desktop mouse play)
// the drag is the mouse's.
class FixedTouchField : public nh::Component, public nh::PointerDownHandler, public nh::PointerUpHandler {
public:
    nh::Vector2 TouchDist;
    nh::Vector2 PointerOld;
    // The finger id followed (the pointer id of the press).
    int PointerId = 0;
    bool Pressed = false;
    int OriginalId = 0;
    int OriginalTouches = 0;
    bool UseTracker = true; // nothing reads it

    void OnPointerDown(nh::PointerEventData& data) override;
    void OnPointerUp(nh::PointerEventData& data) override;

protected:
    void Update() override;
    void OnDisable() override;
};
