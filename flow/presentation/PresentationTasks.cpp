#include "flow/presentation/PresentationTasks.h"

#include <utility>

#include "core/hub/Message.h"
#include "engine/graph/TaskRegistry.h"
#include "engine/time/Scheduler.h"
#include "engine/time/Time.h"

namespace GraphTasks {

void Fade::OnExecute() {
    Message::Ui::FadeEvent.Raise(Toggle.value(), Time.value());
    if (!Wait.value()) {
        EndAction(true);
        return;
    }
    wait_ = nh::Scheduler::CallDelayed(Time.value(), [this] {
        wait_ = {};
        EndAction(true);
    });
}

Fade::~Fade() {
    if (wait_) nh::Scheduler::Kill(wait_);
}

// The wait is this run's own: a stopped or finished task never ends again from it.
void Fade::OnStop(bool) {
    if (wait_) nh::Scheduler::Kill(std::exchange(wait_, {}));
}

void Widescreen::OnExecute() {
    Message::Ui::WidescreenToggleEvent.Raise(Toggle.value());
    EndAction(true);
}

void InfoDisplayTask::OnExecute() {
    Message::DisplayTextInfo.Raise(displayText.value(), length.value());
    EndAction(true);
}

void TimeScaleSet::OnExecute() {
    nh::Time::SetTimeScale(newTimeScale.value());
    EndAction(true);
}

NH_REGISTER_TASKS(Presentation) {
    nh::TaskRegistry::Action<Fade>("Fade")
        .Param("Toggle", &Fade::Toggle)
        .Param("Time", &Fade::Time)
        .Param("Wait", &Fade::Wait);
    nh::TaskRegistry::Action<Widescreen>("Widescreen").Param("Toggle", &Widescreen::Toggle);
    nh::TaskRegistry::Action<InfoDisplayTask>("InfoDisplayTask")
        .Param("displayText", &InfoDisplayTask::displayText)
        .Param("length", &InfoDisplayTask::length);
    nh::TaskRegistry::Action<TimeScaleSet>("TimeScaleSet").Param("newTimeScale", &TimeScaleSet::newTimeScale);
}

} // namespace GraphTasks
