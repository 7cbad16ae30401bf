/*
 * Runs the terminal's text effects as graph tasks that edit a text component over time. Typing and
 * blinking start scheduler routines in OnExecute and keep the handles, so that OnStop or the
 * destructor can kill them, while clearing finishes within OnExecute. A task that ends by itself
 * empties the handle of the routine or timer it is running in before it calls EndAction. The text
 * reference is resolved again at each step, so the text may vanish during a wait.
 */
#include "world/screens/ComputerTasks.h"

#include <utility>

#include "core/language/LanguageController.h"
#include "core/util/UsefulMethods.h"
#include "engine/audio/AudioSource.h"
#include "engine/graph/TaskRegistry.h"
#include "engine/time/Routine.h"
#include "engine/time/Scheduler.h"
#include "engine/time/Time.h"
#include "engine/ui/Graphic.h"

namespace GraphTasks {

namespace {

void TrimCursor(nh::Text* text) {
    if (text) text->text = UsefulMethods::TrimEnd(text->text, "_");
}

// One full blink takes 2 x rate, 0.6 s at the default 0.3, and the loop has no exit of its own, so
// it must be killed. The parameters are taken by value because the coroutine outlives the call
// that started it.
nh::Routine BlinkCursor(nh::Ref<nh::Text> text, float rate) {
    while (true) {
        if (nh::Text* t = text.Get()) t->text += "_";
        co_await nh::WaitSeconds(rate);
        TrimCursor(text.Get());
        co_await nh::WaitSeconds(rate);
    }
}

} // namespace

nh::Routine ComputerTypeLine::Typing(std::string line, float rate, float endWait) {
    const nh::Ref<nh::Text> text = TextUi.value();
    if (nh::Text* t = text.Get()) t->text += "\n";
    // Each wait runs to a time counted from the start, so a line takes n x rate + the end wait as a
    // whole, not a frame more for every character.
    float due = nh::Time::time();
    // A character is shown before its wait: with the default times, "abc" appears at about 0, 0.1
    // and 0.2 s, the loop ends at 0.3 and the task at 1.3.
    for (char c : line) {
        if (nh::Text* t = text.Get()) t->text += c;
        due += rate;
        // The small margin lets a frame that misses the due time by a rounding error count as on
        // time, which saves a wait for the next frame.
        co_await nh::WaitUntil([due] { return nh::Time::time() + 1e-4f >= due; });
    }
    due += endWait;
    co_await nh::WaitUntil([due] { return nh::Time::time() + 1e-4f >= due; });
    // Ended from inside the routine: the stop that follows must not kill the routine it runs in.
    typeRoutine = {};
    EndAction(true);
}

void ComputerTypeLine::OnExecute() {
    const std::string guid = LineGUID.value();
    std::string line =
        guid.empty() ? Line.value() : Tessoral::Tools::Language::LanguageController::GetStringForEntryByGUID(guid);
    if (nh::AudioSource* audio = TypingAudio.value().Get()) audio->Play();
    // The routine ends the task; the task kills it when it stops first, so it never outlives the task.
    typeRoutine = nh::Scheduler::Run(Typing(std::move(line), TypeRate.value(), WaitTimeEnd.value()));
}

void ComputerTypeLine::OnStop(bool) {
    if (nh::AudioSource* audio = TypingAudio.value().Get()) audio->Stop();
    // The handle is already empty when the routine ended the task itself, so this kills it just on
    // an early stop.
    if (typeRoutine) nh::Scheduler::Kill(std::exchange(typeRoutine, {}));
}

ComputerTypeLine::~ComputerTypeLine() {
    if (typeRoutine) nh::Scheduler::Kill(typeRoutine);
}

void ComputerCursorBlinl::OnExecute() {
    blinkingRoutine = nh::Scheduler::Run(BlinkCursor(TextUi.value(), BlinkRate.value()));
    if (BlinkingTime.value() > 0)
        timerRoutine = nh::Scheduler::CallDelayed(BlinkingTime.value(), [this] {
            timerRoutine = {};
            EndAction(true);
        });
}

void ComputerCursorBlinl::OnStop(bool) {
    if (blinkingRoutine) nh::Scheduler::Kill(std::exchange(blinkingRoutine, {}));
    if (timerRoutine) nh::Scheduler::Kill(std::exchange(timerRoutine, {}));
    // Trimmed after the kill, since the blink may have been cut off while the underscore was
    // showing.
    TrimCursor(TextUi.value().Get());
}

ComputerCursorBlinl::~ComputerCursorBlinl() {
    if (blinkingRoutine) nh::Scheduler::Kill(blinkingRoutine);
    if (timerRoutine) nh::Scheduler::Kill(timerRoutine);
}

void ClearScreen::OnExecute() {
    if (nh::Text* text = TextUi.value().Get()) text->text.clear();
    EndAction(true);
}

NH_REGISTER_TASKS(Computer) {
    nh::TaskRegistry::Action<ComputerTypeLine>("ComputerTypeLine")
        .Param("Line", &ComputerTypeLine::Line)
        .Param("LineGUID", &ComputerTypeLine::LineGUID)
        .Param("TypeRate", &ComputerTypeLine::TypeRate)
        .Param("WaitTimeEnd", &ComputerTypeLine::WaitTimeEnd)
        .Param("TextUi", &ComputerTypeLine::TextUi)
        .Param("TypingAudio", &ComputerTypeLine::TypingAudio);
    nh::TaskRegistry::Action<ComputerCursorBlinl>("ComputerCursorBlinl")
        .Param("TextUi", &ComputerCursorBlinl::TextUi)
        .Param("BlinkRate", &ComputerCursorBlinl::BlinkRate)
        .Param("BlinkingTime", &ComputerCursorBlinl::BlinkingTime);
    nh::TaskRegistry::Action<ClearScreen>("ClearScreen").Param("TextUi", &ClearScreen::TextUi);
}

} // namespace GraphTasks
