/*
 * Keeps an on/off state and fades a graphic's alpha to match it. Clicks and submits flip the state
 * when the toggle is active and interactable; the change is stored, the fade started, and the
 * event raised last. Enabling shows the current state at once, without a fade.
 */
#include "engine/ui/Toggle.h"

#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Graphic.h"

namespace nh {

void Toggle::OnEnable() {
    Selectable::OnEnable();
    ShowGraphic(true);
}

void Toggle::Set(bool value, bool notify) {
    // This also stops listeners that set the same value back from going round in a loop.
    if (isOn == value) return;
    isOn = value;
    ShowGraphic(false);
    if (notify) onValueChanged.Invoke(isOn);
}

void Toggle::SetIsOn(bool value) { Set(value, true); }

void Toggle::SetIsOnWithoutNotify(bool value) { Set(value, false); }

void Toggle::ShowGraphic(bool instant) {
    if (Graphic* g = graphic.Get()) g->CrossFadeColor({1, 1, 1, isOn ? 1.0f : 0.0f}, instant ? 0 : 0.1f);
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (isActiveAndEnabled() && IsInteractable()) SetIsOn(!isOn);
}

void Toggle::OnSubmit() {
    if (isActiveAndEnabled() && IsInteractable()) SetIsOn(!isOn);
}

NH_REGISTER(Toggle, "Toggle")
    .Base<Selectable>()
    .Field("isOn", &Toggle::isOn)
    .Field("graphic", &Toggle::graphic)
    .Field("onValueChanged", &Toggle::onValueChanged)
    .Op("SetIsOn", &Toggle::SetIsOn)
    .Op("SetIsOnWithoutNotify", &Toggle::SetIsOnWithoutNotify)
    .Op("Flip", &Toggle::Flip);

} // namespace nh
