#pragma once

#include <string>

#include "characters/talking/TalkingActor.h"
#include "engine/graph/Param.h"
#include "engine/graph/Statement.h"
#include "engine/graph/Task.h"
#include "engine/graph/TaskRegistry.h"
#include "engine/object/Ref.h"
#include "engine/time/RoutineHandle.h"

namespace nh {
class AudioSource;
class Transform;
} // namespace nh

namespace GraphTasks {

// Base of every dialogue line task: announces the line to the dialogue box, plays its voice, moves the
// speaker's mouth, and arms the way the line ends. A confirm press ("UISubmit" or "Action") is heard
// only from the frame after the line starts, and with a gamepad only after a further 0.5 s of game
// time, so the press that ended one line never ends the next.
//
// Pending arming, lock-out and timer calls belong to one run: stopping the task cancels them, and the
// voice watch (which outlives an interrupted line, as the voice plays on) never ends a later run.
class SayWaitInputBase : public nh::ActionTask {
public:
    static constexpr float GamepadLockOutSeconds = 0.5f;
    static constexpr float VoiceHeight = 2.0f;

    nh::Param<bool> Clear{false};
    nh::Param<nh::Ref<nh::AudioSource>> AudioSource;
    nh::Param<nh::Ref<nh::Transform>> TalkingActor;
    nh::Param<bool> Audio3d{true};
    nh::Param<bool> AutoStepByAudio{false};

    ::TalkingActor* currentActor() const { return currentActor_.Get(); }
    bool actorTalk = false;
    bool canEnd = false;
    // Whether the current line's voice started playing.
    bool voicePlaying() const { return voiceStarted_; }

    // Cuts the readable text for the task summaries: its first 30 characters and "...".
    static std::string SummaryText(const std::string& text);

protected:
    virtual void EventSayDialogue(const std::string& speakerGuid, const nh::Statement& statement);
    virtual void sayDialogue(const std::string& speakerGuid, const nh::Statement& statement);
    virtual void InputEnd();
    virtual void InputEndDelay();
    virtual void WaitForAudioToStop();
    virtual void ActorTalking();
    virtual void endDialogueInput();
    // The voice watch saw the voice end: the line ends when it steps by audio.
    virtual void VoiceEnded();

    void OnUpdate() override;
    void OnStop(bool interrupted) override;

    // Stops listening for the confirm press and cancels this run's pending calls.
    void StopListening();
    void StopAudio();
    void StopActor();
    // Starts a call that belongs to this run (killed with it).
    void RunForThisLine(nh::RoutineHandle& slot, nh::Routine routine);
    void KillPending();

    nh::Ref<::TalkingActor> currentActor_;
    bool listening_ = false;
    bool voiceStarted_ = false;
    unsigned run_ = 0;
    nh::RoutineHandle armCall_;
    nh::RoutineHandle lockOutCall_;
    nh::RoutineHandle timerCall_;
    nh::RoutineHandle voiceWatch_;
};

// Declares the parameters every line task shares, for the registry declaration of task type T.
template <class T>
void DeclareLineParams(nh::TaskRegistry::Declaration<T>& declaration) {
    using Base = SayWaitInputBase;
    const nh::VarType source{nh::VarKind::Component, nh::VarKind::None, "AudioSource"};
    const nh::VarType transform{nh::VarKind::Component, nh::VarKind::None, "Transform"};
    declaration.Param("Clear", static_cast<nh::Param<bool> T::*>(&Base::Clear))
        .Param("AudioSource", static_cast<nh::Param<nh::Ref<nh::AudioSource>> T::*>(&Base::AudioSource), source)
        .Param("TalkingActor", static_cast<nh::Param<nh::Ref<nh::Transform>> T::*>(&Base::TalkingActor), transform)
        .Param("Audio3d", static_cast<nh::Param<bool> T::*>(&Base::Audio3d))
        .Param("AutoStepByAudio", static_cast<nh::Param<bool> T::*>(&Base::AutoStepByAudio));
}

// One line that ends on a confirm press (or with its voice, stepping by audio).
class SayWaitInput : public SayWaitInputBase {
public:
    nh::Param<std::string> CharacterName;
    nh::Param<std::string> CharacterNameGUID;
    nh::Param<nh::Statement> statement{nh::Statement{"This is a dialogue text...", {}, {}, {}}};

    std::string Summary() const;

protected:
    void OnExecute() override;
    void endDialogueInput() override;
};

// One line that ends after WaitTimer seconds of game time (or with its voice, stepping by audio).
class SayWaitTimer : public SayWaitInputBase {
public:
    nh::Param<std::string> CharacterName;
    nh::Param<std::string> CharacterNameGUID;
    nh::Param<nh::Statement> statement{nh::Statement{"This is a dialogue text...", {}, {}, {}}};
    nh::Param<float> WaitTimer{0.0f};

    std::string Summary() const;

protected:
    void OnExecute() override;
    void sayDialogue(const std::string& speakerGuid, const nh::Statement& statement) override;
    void InputEnd() override;
    void OnStop(bool interrupted) override;
    void CheckIfEndDialogue();
};

} // namespace GraphTasks
