#pragma once

#include "engine/object/Component.h"
#include "engine/ui/EventData.h"

// Tells whether a UI element is under the pointer or selected by the pad, so that a screen can leave
// its own buttons alone while one of these holds the press (the inventory ring does not equip while
// its menu button is highlighted).
class UIHighlightCheck : public nh::Component,
                         public nh::PointerEnterHandler,
                         public nh::PointerExitHandler,
                         public nh::SelectHandler,
                         public nh::DeselectHandler {
public:
    bool isHighlighted = false;

    void OnPointerEnter(nh::PointerEventData&) override { isHighlighted = true; }
    void OnPointerExit(nh::PointerEventData&) override { isHighlighted = false; }
    void OnSelect() override { isHighlighted = true; }
    void OnDeselect() override { isHighlighted = false; }

protected:
    // A button switched on or off starts unhighlighted: the pointer's enter may belong to an earlier life.
    void OnEnable() override { isHighlighted = false; }
    void OnDisable() override { isHighlighted = false; }
};
