/*
 * Keeps the value a slider or toggle started with and writes it back on reset. Whichever comes
 * first, Awake or ResetSettings, takes the widget and its value; `taken_` stops the later one from
 * taking them again, so a value changed in between doesn't become the default. The slider's label
 * is refreshed from the slider on Awake and on enable, and through the registered UpdateAmount op.
 */
#include "flow/photo/QUARL_UIControls.h"

#include <cstdio>

#include "engine/object/GameObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"

NH_REGISTER(QUARL_UISlider, "QUARL_UISlider")
    .Field("amount", &QUARL_UISlider::amount)
    .Field("slider", &QUARL_UISlider::slider)
    .Op("UpdateAmount", &QUARL_UISlider::UpdateAmount)
    .Op("ResetSettings", &QUARL_UISlider::ResetSettings);

NH_REGISTER(QUARL_UIToggle, "QUARL_UIToggle")
    .Field("toggle", &QUARL_UIToggle::toggle)
    .Op("ResetSettings", &QUARL_UIToggle::ResetSettings);

void QUARL_UISlider::TakeSlider() {
    taken_ = true;
    if (!slider) slider = GetComponent<nh::Slider>();
    if (nh::Slider* s = slider.Get()) defaultValue = s->value;
}

void QUARL_UISlider::Awake() {
    if (!taken_) TakeSlider();
    if (nh::Slider* s = slider.Get()) UpdateAmount(s->value);
}

void QUARL_UISlider::OnEnable() {
    if (nh::Slider* s = slider.Get()) UpdateAmount(s->value);
}

void QUARL_UISlider::UpdateAmount(float value) {
    nh::Text* label = amount.Get();
    if (!label) return;
    // Two decimals, so 0.456 shows as "0.46"; snprintf cuts a longer text to 31 characters plus
    // the terminator, so the buffer can't overflow.
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", double(value));
    label->SetText(text);
}

// The manager resets every control when it is created, which may come before this control's own
// creation: the first reset takes the slider and its value then.
void QUARL_UISlider::ResetSettings() {
    if (!taken_) TakeSlider();
    if (nh::Slider* s = slider.Get()) s->SetValue(defaultValue);
}

void QUARL_UIToggle::TakeToggle() {
    taken_ = true;
    if (!toggle) toggle = GetComponent<nh::Toggle>();
    if (nh::Toggle* t = toggle.Get()) defaultValue = t->isOn;
}

void QUARL_UIToggle::Awake() {
    if (!taken_) TakeToggle();
}

void QUARL_UIToggle::ResetSettings() {
    if (!taken_) TakeToggle();
    if (nh::Toggle* t = toggle.Get()) t->SetIsOn(defaultValue);
}
