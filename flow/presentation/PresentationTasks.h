#pragma once

#include <string>

#include "engine/graph/Param.h"
#include "engine/graph/Task.h"
#include "engine/time/RoutineHandle.h"

// The graph vocabulary of scripted moments: the screen fade, the cinematic bars, notices and the
// game's time scale. Each speaks to the HUD through the hub, so a graph needs no reference to it.
namespace GraphTasks {

// Fades the screen to black (Toggle true) or from black over Time real seconds; with Wait the task
// ends after Time game seconds, and stopping it first leaves it ended.
class Fade : public nh::ActionTask {
public:
    nh::Param<bool> Toggle{false};
    nh::Param<float> Time{0.5f};
    nh::Param<bool> Wait{true};
    ~Fade() override;

protected:
    void OnExecute() override;
    void OnStop(bool interrupted) override;

private:
    nh::RoutineHandle wait_;
};

// Slides the cinematic bars in (Toggle true) or out.
class Widescreen : public nh::ActionTask {
public:
    nh::Param<bool> Toggle{false};

protected:
    void OnExecute() override;
};

// Shows a notice for `length` game seconds.
class InfoDisplayTask : public nh::ActionTask {
public:
    nh::Param<std::string> displayText;
    nh::Param<float> length{0.0f};

protected:
    void OnExecute() override;
};

class TimeScaleSet : public nh::ActionTask {
public:
    nh::Param<float> newTimeScale{1.0f};

protected:
    void OnExecute() override;
};

} // namespace GraphTasks
