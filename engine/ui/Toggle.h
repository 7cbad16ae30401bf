#pragma once

#include "engine/reflect/SceneEvent.h"
#include "engine/ui/Selectable.h"

namespace nh {

// An on/off switch: a click or a submit flips it. The check graphic shows while it is on.
class Toggle : public Selectable, public PointerClickHandler, public SubmitHandler {
public:
    bool isOn = true; // read freely; change through SetIsOn or SetIsOnWithoutNotify
    Ref<Graphic> graphic;
    SceneEvent1<bool> onValueChanged;

    // Sets the value; a change raises onValueChanged.
    void SetIsOn(bool value);
    // Sets the value and its look without raising onValueChanged.
    void SetIsOnWithoutNotify(bool value);
    void Flip() { SetIsOn(!isOn); }

    void OnPointerClick(PointerEventData& data) override;
    void OnSubmit() override;

protected:
    void OnEnable() override;

private:
    void Set(bool value, bool notify);
    void ShowGraphic(bool instant);
};

} // namespace nh
