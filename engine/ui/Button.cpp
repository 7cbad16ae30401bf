/*
 * A pointer click and a submit both end in Press, which invokes the click list only while the
 * button can be used.
 */
#include "engine/ui/Button.h"

#include "engine/reflect/TypeRegistry.h"

namespace nh {

void Button::Press() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData&) { Press(); }

void Button::OnSubmit() {
    Press();
    FlashPressed();
}

NH_REGISTER(Button, "Button").Base<Selectable>().Field("onClick", &Button::onClick).Op("Press", &Button::Press);

} // namespace nh
