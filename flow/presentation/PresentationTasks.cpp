/*
 * Runs the small graph tasks that change how the game is presented. Some raise a message carrying
 * their parameters for listeners to act on; others set the time scale, cursor, shadow distance or
 * a graph bool directly. They end inside OnExecute, except a Fade told to wait, which leaves its
 * end to DelayedEnd. That timer holds one pending end for its task and has to be cancelled when
 * the task stops.
 */
#include "flow/presentation/PresentationTasks.h"

#include <utility>

#include "engine/base/Format.h"
#include "engine/graph/TaskRegistry.h"
#include "engine/input/InputSystem.h"
#include "engine/object/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/RenderSystem.h"
#include "engine/time/Scheduler.h"
#include "engine/time/Time.h"

namespace GraphTasks {

namespace {

const char* OnOff(bool on) { return on ? "On" : "Off"; }

} // namespace

// Cancelling first keeps at most one end pending, so a restart can't end the task twice. The
// callback refers to this object and the task by address, so both must outlive the wait or Cancel
// must come before they go.
void DelayedEnd::Start(nh::ActionTask& task, float seconds, std::function<void()> beforeEnd) {
    Cancel();
    wait_ = nh::Scheduler::CallDelayed(seconds, [this, &task, beforeEnd = std::move(beforeEnd)] {
        // Cleared before anything else runs: the call has already fired, and a Cancel reached from
        // `beforeEnd` or EndAction must not kill a spent handle. Clearing later could also wipe a
        // wait started from there.
        wait_ = {};
        if (beforeEnd) beforeEnd();
        task.EndAction(true);
    });
}

void DelayedEnd::Cancel() {
    // The exchange empties `wait_` as it hands the handle over, so a second Cancel does nothing.
    if (wait_) nh::Scheduler::Kill(std::exchange(wait_, {}));
}

void Fade::OnExecute() {
    // The wait is a timer of the same length, not an answer from whoever draws the fade: with Time
    // 2 and Wait on, the task ends 2 seconds after this message.
    Message::Ui::FadeEvent.Raise(Toggle.value(), Time.value());
    if (!Wait.value()) {
        EndAction(true);
        return;
    }
    wait_.Start(*this, Time.value());
}

// The wait is this run's own: a stopped or finished task never ends again from it.
void Fade::OnStop(bool) { wait_.Cancel(); }

std::string Fade::Summary() const {
    return nh::Str("<b>Fade</b> ", OnOff(Toggle.value()), " ", Time.value(), " seconds. ",
                   Wait.value() ? "Wait" : "Don't wait");
}

void Widescreen::OnExecute() {
    Message::Ui::WidescreenToggleEvent.Raise(Toggle.value());
    EndAction(true);
}

std::string Widescreen::Summary() const { return nh::Str("Widescreen ", OnOff(Toggle.value())); }

void InfoDisplayTask::OnExecute() {
    Message::DisplayTextInfo.Raise(displayText.value(), length.value());
    EndAction(true);
}

void TimeScaleSet::OnExecute() {
    // The scale stays in force after the task ends; another task or caller has to put the old one
    // back.
    nh::Time::SetTimeScale(newTimeScale.value());
    EndAction(true);
}

std::string TimeScaleSet::Summary() const { return nh::Str("Time Scale: <b>", newTimeScale.value(), "</b>"); }

void PlayerStateChange::OnExecute() {
    // Raised ahead of the state change, so the mouse choice goes out before the new state does.
    Message::PlayerUseVirtualMouseEvent.Raise(UseVirtualMouse.value());
    Message::PlayerStateChangeEvent.Raise(newState.value());
    EndAction(true);
}

std::string PlayerStateChange::Summary() const {
    return nh::Str(
        "Player state: <b>",
        nh::TypeRegistry::EnumValueName(typeid(Message::PlayerState), static_cast<int64_t>(newState.value())), "</b>");
}

void MobileInputStateChange::OnExecute() {
    Message::MobileInputStateUpdate.Raise(newState.value());
    EndAction(true);
}

void PlayerInteractionUiToggle::OnExecute() {
    Message::InteractionUiToggleEvent.Raise(Toggle.value());
    EndAction(true);
}

void CursorLock::OnExecute() {
    // With no current world the cursor is left alone and the graph still goes on.
    if (nh::World* world = nh::World::CurrentOrNull()) {
        nh::InputSystem& input = nh::InputSystem::Of(*world);
        const bool lock = Lock.value();
        // Lock mode and visibility change together: locked is hidden, unlocked is visible.
        input.SetCursorLockMode(lock ? nh::CursorLockMode::Locked : nh::CursorLockMode::None);
        input.SetCursorVisible(!lock);
    }
    EndAction(true);
}

void BoolSetIf::OnExecute() {
    // A comparison, so the task can also fire on false: with `ifBool_IsValue` false, the target is
    // written when `IfBool` is false. Without a match the target keeps its value.
    if (IfBool.value() == ifBool_IsValue.value()) TargetBool.Set(TargetBool_NewValue.value());
    EndAction(true);
}

void ChangeShadowDistance::OnExecute() {
    if (nh::World* world = nh::World::CurrentOrNull()) nh::RenderSystem::Of(*world).SetShadowDistance(Distance.value());
    EndAction(true);
}

NH_REGISTER_TASKS(Presentation) {
    using nh::TaskRegistry;
    TaskRegistry::Action<Fade>("Fade")
        .Param("Toggle", &Fade::Toggle)
        .Param("Time", &Fade::Time)
        .Param("Wait", &Fade::Wait);
    TaskRegistry::Action<Widescreen>("Widescreen").Param("Toggle", &Widescreen::Toggle);
    TaskRegistry::Action<InfoDisplayTask>("InfoDisplayTask")
        .Param("displayText", &InfoDisplayTask::displayText)
        .Param("length", &InfoDisplayTask::length);
    TaskRegistry::Action<TimeScaleSet>("TimeScaleSet").Param("newTimeScale", &TimeScaleSet::newTimeScale);
    TaskRegistry::Action<PlayerStateChange>("PlayerStateChange")
        .Param("UseVirtualMouse", &PlayerStateChange::UseVirtualMouse)
        .Param("newState", &PlayerStateChange::newState);
    TaskRegistry::Action<MobileInputStateChange>("MobileInputStateChange")
        .Param("newState", &MobileInputStateChange::newState);
    TaskRegistry::Action<PlayerInteractionUiToggle>("PlayerInteractionUiToggle")
        .Param("Toggle", &PlayerInteractionUiToggle::Toggle);
    TaskRegistry::Action<CursorLock>("CursorLock").Param("Lock", &CursorLock::Lock);
    TaskRegistry::Action<BoolSetIf>("BoolSetIf")
        .Param("TargetBool", &BoolSetIf::TargetBool)
        .Param("TargetBool_NewValue", &BoolSetIf::TargetBool_NewValue)
        .Param("IfBool", &BoolSetIf::IfBool)
        .Param("ifBool_IsValue", &BoolSetIf::ifBool_IsValue);
    TaskRegistry::Action<ChangeShadowDistance>("ChangeShadowDistance")
        .Param("Distance", &ChangeShadowDistance::Distance);
}

} // namespace GraphTasks
