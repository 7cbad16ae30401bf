#pragma once

#include <functional>
#include <string>

#include "core/hub/Message.h"
#include "engine/graph/Param.h"
#include "engine/graph/Task.h"
#include "engine/time/RoutineHandle.h"

// The graph vocabulary of scripted moments: the screen fade, the cinematic bars, notices, the
// player's mode and the game's time scale. Each speaks to the HUD and the player through the hub, so
// a graph needs no reference to either.
namespace GraphTasks {

// Ends a task after a number of game seconds, unless the task was stopped or run again first: the
// wait belongs to one run, and goes with the task.
class DelayedEnd {
public:
    DelayedEnd() = default;
    DelayedEnd(const DelayedEnd&) = delete;
    DelayedEnd& operator=(const DelayedEnd&) = delete;
    ~DelayedEnd() { Cancel(); }

    // `beforeEnd`, when given, runs just before the task ends.
    void Start(nh::ActionTask& task, float seconds, std::function<void()> beforeEnd = {});
    void Cancel();

private:
    nh::RoutineHandle wait_;
};

// Fades the screen to black (Toggle true) or from black over Time real seconds; with Wait the task
// ends after Time game seconds, and stopping it first leaves it ended.
class Fade : public nh::ActionTask {
public:
    nh::Param<bool> Toggle{false};
    nh::Param<float> Time{0.5f};
    nh::Param<bool> Wait{true};
    std::string Summary() const;

protected:
    void OnExecute() override;
    void OnStop(bool interrupted) override;

private:
    DelayedEnd wait_;
};

// Slides the cinematic bars in (Toggle true) or out.
class Widescreen : public nh::ActionTask {
public:
    nh::Param<bool> Toggle{false};
    std::string Summary() const;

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
    std::string Summary() const;

protected:
    void OnExecute() override;
};

// Switches the player's mode; with UseVirtualMouse the puzzle modes show the gamepad pointer.
class PlayerStateChange : public nh::ActionTask {
public:
    nh::Param<bool> UseVirtualMouse{false};
    nh::Param<Message::PlayerState> newState{Message::PlayerState::Normal};
    std::string Summary() const;

protected:
    void OnExecute() override;
};

// Switches the touch overlay to the layout of a player mode.
class MobileInputStateChange : public nh::ActionTask {
public:
    nh::Param<Message::PlayerState> newState{Message::PlayerState::Normal};

protected:
    void OnExecute() override;
};

// Shows or hides the interaction prompt.
class PlayerInteractionUiToggle : public nh::ActionTask {
public:
    nh::Param<bool> Toggle{false};

protected:
    void OnExecute() override;
};

// Frees the system cursor and shows it, for a menu or a scripted moment that needs the pointer. The
// name is older than the behaviour graphs rely on; `Lock` true does what the name says (locks and
// hides it), for a graph that hands the mouse back to the look.
class CursorLock : public nh::ActionTask {
public:
    nh::Param<bool> Lock{false};

protected:
    void OnExecute() override;
};

// TargetBool = TargetBool_NewValue when IfBool equals ifBool_IsValue; otherwise it is left alone.
class BoolSetIf : public nh::ActionTask {
public:
    nh::Param<bool> TargetBool{false};
    nh::Param<bool> TargetBool_NewValue{false};
    nh::Param<bool> IfBool{false};
    nh::Param<bool> ifBool_IsValue{false};

protected:
    void OnExecute() override;
};

// The distance in metres up to which shadows are drawn.
class ChangeShadowDistance : public nh::ActionTask {
public:
    nh::Param<float> Distance{40.0f};

protected:
    void OnExecute() override;
};

} // namespace GraphTasks
