/*
 * Checks a sequence of button presses by joining the buttons' object names in current and
 * comparing the result with the beginning of solution. ButtonPress drives this: a matching
 * beginning plays a sound, a full match also raises solvedEvent, and a mismatch goes to Failed.
 * PowerActivateToggle decides whether presses count and swaps the colour sets to show it. The
 * blink routine runs apart from the puzzle and changes just the buttons' normal colour.
 */
#include "world/screens/ShutdownCombination.h"

#include "core/hub/Message.h"
#include "engine/audio/AudioSource.h"
#include "engine/object/GameObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Routine.h"
#include "engine/time/Scheduler.h"
#include "engine/ui/Button.h"

NH_REGISTER(ShutdownCombination, "ShutdownCombination")
    .Field("PowerActivated", &ShutdownCombination::PowerActivated)
    .Field("solution", &ShutdownCombination::solution)
    .Field("press", &ShutdownCombination::press)
    .Field("pressClick", &ShutdownCombination::pressClick)
    .Field("buttons", &ShutdownCombination::buttons)
    .Field("solvedEvent", &ShutdownCombination::solvedEvent)
    .Field("failedEvent", &ShutdownCombination::failedEvent)
    .Field("activatedColors", &ShutdownCombination::activatedColors)
    .Field("deactivatedColors", &ShutdownCombination::deactivatedColors)
    .Op("PowerActivateToggle", &ShutdownCombination::PowerActivateToggle)
    .Op("ButtonPress", &ShutdownCombination::ButtonPress)
    .Op("Failed", &ShutdownCombination::Failed)
    .Op("ResetPuzzle", &ShutdownCombination::ResetPuzzle)
    .Op("BlinkStop", &ShutdownCombination::BlinkStop);

// Overwrites a PowerActivated value set earlier, so that the flag and the button colours agree
// from the start.
void ShutdownCombination::Start() { PowerActivateToggle(false); }

void ShutdownCombination::OnDestroy() { nh::Scheduler::Kill(blinkingHandle); }

void ShutdownCombination::PowerActivateToggle(bool toggle) {
    for (const auto& ref : buttons)
        if (nh::Button* button = ref.Get()) button->SetColors(toggle ? activatedColors : deactivatedColors);
    PowerActivated = toggle;
}

void ShutdownCombination::ButtonPress(nh::Button* button) {
    if (!PowerActivated) {
        if (nh::AudioSource* click = pressClick.Get()) click->Play();
        return;
    }
    if (!button) return;
    // Disabled before the check, so that right and wrong presses alike use up the button.
    button->SetInteractable(false);
    current += button->gameObject().name();
    // With solution "1234" and single-digit names, "12" matches the first two characters and goes
    // on, "13" fails, and five characters fail by length. Longer names work too, because the
    // joined text is compared and not the number of presses.
    if (current.size() > solution.size()) {
        Failed();
    } else if (solution.compare(0, current.size(), current) == 0) {
        if (nh::AudioSource* sound = press.Get()) sound->Play();
        // A solve leaves current filled; ResetPuzzle empties it for another round.
        if (current == solution) solvedEvent.Invoke();
    } else {
        Failed();
    }
    Message::Input::UiOnSelectDefault.Raise(&button->gameObject());
}

void ShutdownCombination::Failed() {
    failedEvent.Invoke();
    current.clear();
}

void ShutdownCombination::ResetPuzzle() {
    for (const auto& ref : buttons)
        if (nh::Button* button = ref.Get()) button->SetInteractable(true);
    current.clear();
}

namespace {

// Only the normal colour changes: the pressed, highlighted and other colours of each set stay.
void SetNormalColor(const std::vector<nh::Ref<nh::Button>>& buttons, const nh::Color& color) {
    for (const auto& ref : buttons)
        if (nh::Button* button = ref.Get()) {
            nh::ColorBlock block = button->colors;
            block.normalColor = color;
            button->SetColors(block);
        }
}

nh::Routine BlinkRoutine(nh::Ref<ShutdownCombination> panel, int loops, float pauseTime) {
    // Each loop is white for one pause and transparent for the next: 3 loops at 0.5 s take about 3
    // s and end transparent. The earlier normal colour is not restored here; PowerActivateToggle
    // applies a full colour set again.
    for (int i = 0; i < loops; ++i) {
        // Resolved again after each wait, since the panel may be gone by then.
        if (ShutdownCombination* p = panel.Get()) SetNormalColor(p->buttons, nh::Color{1, 1, 1, 1});
        co_await nh::WaitSeconds(pauseTime);
        if (ShutdownCombination* p = panel.Get()) SetNormalColor(p->buttons, nh::Color{0, 0, 0, 0});
        co_await nh::WaitSeconds(pauseTime);
    }
}

} // namespace

void ShutdownCombination::Blink(int loops, float pauseTime) {
    blinkingHandle =
        nh::Scheduler::RunLinked(BlinkRoutine(nh::Ref<ShutdownCombination>(this), loops, pauseTime), *this);
}

void ShutdownCombination::BlinkStop() {
    // Killed before the colour is set, so that the routine cannot turn the buttons white again
    // afterwards.
    nh::Scheduler::Kill(blinkingHandle);
    SetNormalColor(buttons, nh::Color{0, 0, 0, 0});
}
