/*
 * Scrolls one message at a time across a text element. Play picks a message by index, kills the
 * running scroll and starts a routine linked to the component; the routine then works from its own
 * copies until Stop or OnDestroy kills it through displayRoutine. Only Stop also blanks the text.
 */
#include "world/screens/VfdDisplay.h"

#include "engine/base/Log.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Routine.h"
#include "engine/time/Scheduler.h"
#include "engine/ui/Graphic.h"

NH_REGISTER(VfdDisplay, "VfdDisplay")
    .Field("scrollStr", &VfdDisplay::scrollStr)
    .Field("rateSeconds", &VfdDisplay::rateSeconds)
    .Field("textUi", &VfdDisplay::textUi)
    .Op("Play", &VfdDisplay::Play)
    .Op("Stop", &VfdDisplay::Stop);

namespace {

// The message and rate are copied when the routine is made, so edits to the component show only at
// the next Play. "ABC" at 0.25 shows "BC", "C" and nothing for 0.25 s each, then starts over a
// frame later.
nh::Routine Scroll(nh::Ref<nh::Text> text, std::string message, float rate) {
    while (true) {
        std::string shown = message;
        // The whole message is never shown: its first character goes at once.
        if (!shown.empty()) shown.erase(0, 1);
        if (nh::Text* t = text.Get()) t->text = shown;
        while (!shown.empty()) {
            co_await nh::WaitSeconds(rate);
            shown.erase(0, 1);
            if (nh::Text* t = text.Get()) t->text = shown;
        }
        co_await nh::WaitSeconds(rate);
        co_await nh::NextFrame();
    }
}

} // namespace

void VfdDisplay::Play(int index) {
    if (index < 0 || static_cast<size_t>(index) >= scrollStr.size()) {
        nh::Log::Warning("VfdDisplay: ", gameObject().name(), ": no message ", index, " to scroll");
        return;
    }
    // The display keeps one handle: a scroll left running would interleave with the new one and
    // outlive Stop.
    nh::Scheduler::Kill(displayRoutine);
    displayRoutine =
        nh::Scheduler::RunLinked(Scroll(textUi, scrollStr[static_cast<size_t>(index)], rateSeconds), *this);
}

void VfdDisplay::Stop() {
    nh::Scheduler::Kill(displayRoutine);
    displayRoutine = {};
    if (nh::Text* t = textUi.Get()) t->text.clear();
}

void VfdDisplay::OnDestroy() { nh::Scheduler::Kill(displayRoutine); }
