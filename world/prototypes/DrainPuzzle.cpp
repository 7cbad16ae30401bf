/*
 * Adds up button values into a level and judges it after each press. A button's click raises the
 * static ClickedEvent with its Value; an enabled puzzle hears it in ButtonClicked, moves the
 * slider and text, and either waits for more presses, logs success or calls failed. After its
 * delay, failed zeroes the puzzle and raises the static ResetEvent, which makes enabled buttons
 * clickable again. Both events are shared by all instances, so they do not tell one puzzle's
 * buttons from another's.
 */
#include "world/prototypes/DrainPuzzle.h"

#include <cmath>
#include <string>

#include "core/toolkit/Delay.h"
#include "engine/base/Log.h"
#include "engine/object/GameObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Slider.h"
#include "world/prototypes/PrototypeLayout.h"

NH_REGISTER(DrainButtons, "DrainButtons")
    .Field("Value", &DrainButtons::Value)
    .Op("Clicked", &DrainButtons::Clicked)
    .Op("Reset", &DrainButtons::Reset);

NH_REGISTER(DrainPuzzle, "DrainPuzzle")
    .Field("Slider1", &DrainPuzzle::Slider1)
    .Field("SliderText1", &DrainPuzzle::SliderText1)
    .Field("buttonsClicked", &DrainPuzzle::buttonsClicked)
    .Op("ButtonClicked", &DrainPuzzle::ButtonClicked)
    .Op("failed", &DrainPuzzle::failed);

void DrainButtons::OnEnable() { DrainPuzzle::ResetEvent.Add(this, &DrainButtons::Reset); }

void DrainButtons::OnDisable() { DrainPuzzle::ResetEvent.Remove(this, &DrainButtons::Reset); }

void DrainButtons::Start() {
    ButtonMine = GetComponent<nh::Button>();
    if (nh::Button* button = ButtonMine.Get())
        clickListener_ = button->onClick.AddListener([self = nh::Ref<DrainButtons>(this)] {
            if (DrainButtons* b = self.Get()) b->Clicked();
        });
}

void DrainButtons::OnDestroy() {
    if (nh::Button* button = ButtonMine.Get()) button->onClick.RemoveListener(clickListener_);
}

void DrainButtons::Clicked() {
    // The puzzle hears the value before the button locks; the reset after a failure comes later,
    // so it finds the button locked and frees it.
    ClickedEvent.Raise(Value);
    if (nh::Button* button = ButtonMine.Get()) button->SetInteractable(false);
}

void DrainButtons::Reset() {
    if (nh::Button* button = ButtonMine.Get()) button->SetInteractable(true);
}

void DrainPuzzle::OnEnable() { DrainButtons::ClickedEvent.Add(this, &DrainPuzzle::ButtonClicked); }

void DrainPuzzle::OnDisable() { DrainButtons::ClickedEvent.Remove(this, &DrainPuzzle::ButtonClicked); }

void DrainPuzzle::Start() {
    if (!delay) delay = GetComponent<Delay>();
}

void DrainPuzzle::ButtonClicked(int newValue) {
    if (failing_) return;
    nh::Slider* slider = Slider1.Get();
    const float before = slider ? slider->value : 0.0f;
    // With a slider at 90, a press of 20 gives 110 and fails below, even if the slider itself
    // stops at its end.
    const int level = static_cast<int>(std::lround(before)) + newValue;
    // The slider keeps to its own range; the text shows the level the press asked for.
    if (slider) slider->SetValue(before + static_cast<float>(newValue));
    ++buttonsClicked;
    if (nh::Text* text = SliderText1.Get()) text->SetText(std::to_string(level) + "%");
    if (level < 0 || level > 100) {
        failed();
        return;
    }
    if (buttonsClicked < Presses) return;
    // The slider's own value decides when there is one, so it must land on exactly 100.
    if ((slider ? slider->value : static_cast<float>(level)) != 100.0f) {
        failed();
        return;
    }
    nh::Log::Info("SOLVED");
}

void DrainPuzzle::failed() {
    if (failing_) return;
    failing_ = true;
    Prototypes::DelayOf(delay.Get()).Seconds(0.2f, [self = nh::Ref<DrainPuzzle>(this)] {
        DrainPuzzle* puzzle = self.Get();
        if (!puzzle) return;
        nh::Log::Info("Fail");
        if (nh::Slider* slider = puzzle->Slider1.Get()) slider->SetValue(0);
        puzzle->buttonsClicked = 0;
        if (nh::Text* text = puzzle->SliderText1.Get()) text->SetText("0%");
        // Cleared before the event, so a press made in response to the reset counts.
        puzzle->failing_ = false;
        ResetEvent.Raise();
    });
}
