#pragma once

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/graph/Param.h"
#include "engine/graph/Task.h"
#include "engine/time/RoutineHandle.h"
#include "engine/ui/Graphic.h"

namespace nh {
class Routine;
}

// The terminal's graph vocabulary: lines typed onto the screen's text one character at a time, a
// blinking underscore cursor and clearing the screen. Waits are scaled seconds.
namespace GraphTasks {

// Types `Line` (or the localized entry `LineGUID` when set) on a new line below what the text holds,
// one character per `TypeRate`, then waits `WaitTimeEnd` and succeeds: n characters take
// n x TypeRate + WaitTimeEnd. Stopping it keeps what was typed.
class ComputerTypeLine : public nh::ActionTask {
public:
    nh::Param<std::string> Line;
    nh::Param<std::string> LineGUID;
    nh::Param<float> TypeRate{0.1f};
    nh::Param<float> WaitTimeEnd{1.0f};
    nh::Param<nh::Ref<nh::Text>> TextUi;
    nh::Param<nh::Ref<nh::AudioSource>> TypingAudio;
    ~ComputerTypeLine() override;

protected:
    void OnExecute() override;
    void OnStop(bool interrupted) override;

private:
    nh::Routine Typing(std::string line, float rate, float endWait);
    nh::RoutineHandle typeRoutine;
};

// Blinks an underscore after the text, `BlinkRate` seconds on and off; with `BlinkingTime` above 0 it
// succeeds after that long, else it runs until stopped. Stopping it leaves no cursor behind.
class ComputerCursorBlinl : public nh::ActionTask {
public:
    nh::Param<nh::Ref<nh::Text>> TextUi;
    nh::Param<float> BlinkRate{0.3f};
    nh::Param<float> BlinkingTime{-1.0f};
    ~ComputerCursorBlinl() override;

protected:
    void OnExecute() override;
    void OnStop(bool interrupted) override;

private:
    nh::RoutineHandle blinkingRoutine;
    nh::RoutineHandle timerRoutine;
};

class ClearScreen : public nh::ActionTask {
public:
    nh::Param<nh::Ref<nh::Text>> TextUi;

protected:
    void OnExecute() override;
};

} // namespace GraphTasks
