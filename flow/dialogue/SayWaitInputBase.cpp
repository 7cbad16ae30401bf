/*
 * Runs one dialogue line from its announcement to its end. sayDialogue opens a new run, announces
 * the text, starts the voice, sets the mouth moving and arms an ending; the line then finishes
 * through a confirm press polled in OnUpdate, the voice watch, or the timer of SayWaitTimer.
 * Delayed calls carry the run number they were started with and compare it with run_ before
 * changing the line, so a call left from an earlier line has no effect on the current one.
 * listening_ decides whether presses are polled at all, and canEnd whether a polled press may end
 * the line.
 */
#include "flow/dialogue/SayWaitInputBase.h"

#include "characters/talking/TalkingActor.h"
#include "core/hub/Message.h"
#include "core/input/ControllerState.h"
#include "core/language/LanguageController.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/data/ResourceCache.h"
#include "engine/data/Resources.h"
#include "engine/graph/TaskRegistry.h"
#include "engine/input/InputPlayer.h"
#include "engine/input/InputSystem.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/time/Routine.h"
#include "engine/time/Scheduler.h"
#include "flow/dialogue/DialogueData.h"

namespace GraphTasks {
namespace {

int ActiveLanguageIndex() {
    const auto* language = Tessoral::Tools::Language::LanguageController::ActiveLanguage();
    // Without an active language the index is 0, which selects the "en" recordings.
    return language ? language->TranslationIdx : 0;
}

bool ConfirmPressed(std::string_view action) {
    nh::World* world = nh::World::CurrentOrNull();
    nh::InputPlayer* player = world ? nh::InputSystem::Of(*world).GetPlayer(0) : nullptr;
    return player && player->GetButtonDown(action);
}

} // namespace

std::string SayWaitInputBase::SummaryText(const std::string& text) {
    // A text of 30 characters is kept whole; one of 31 becomes its first 30 followed by the dots.
    return text.size() > 30 ? text.substr(0, 30) + "..." : text;
}

void SayWaitInputBase::EventSayDialogue(const std::string& speakerGuid, const nh::Statement& statement) {
    // Only the GUIDs are sent, so the readable text of the statement never reaches the box by this
    // route.
    Message::FpsDialogue::SayDialogueEvent.Raise(speakerGuid, statement.textGuid);
}

void SayWaitInputBase::sayDialogue(const std::string& speakerGuid, const nh::Statement& statement) {
    // The number changes before anything else, because KillPending does not touch the voice watch:
    // a watch from the previous line can only tell by this number that its line is over.
    ++run_;
    KillPending();
    // listening_ is not reset here, so when one task speaks several lines it is canEnd that blocks
    // presses until the new line is armed.
    canEnd = false;
    voiceStarted_ = false;
    EventSayDialogue(speakerGuid, statement);

    nh::AudioSource* source = AudioSource.value().Get();
    const std::string clipName = VoiceClipName(statement, ActiveLanguageIndex());
    if (!clipName.empty() && source && source->gameObject().activeInHierarchy()) {
        std::string error;
        if (auto clip = nh::ResourceCache<nh::AudioClip>::Shared().TryGet(clipName, error)) {
            source->SetClip(std::move(clip));
            source->Play();
            // Asks the source instead of assuming that Play worked. The mouth and the arming below
            // both depend on the answer.
            voiceStarted_ = source->isPlaying();
            if (voiceStarted_) WaitForAudioToStop();
        } else {
            // A missing recording is only logged, and the line goes on as a silent one.
            nh::Log::Warning("Dialogue line \"", statement.textGuid, "\" has no voice: ", error);
        }
    }

    // With no TalkingActor set, the actor of an earlier line stays current. A transform without
    // the component clears it.
    if (nh::Transform* actor = TalkingActor.value().Get())
        currentActor_ = nh::Ref<::TalkingActor>(actor->gameObject().GetComponent<::TalkingActor>());
    // Must follow the voice block, since voiceStarted_ decides how the mouth moves.
    ActorTalking();

    // The source is placed once per line and does not follow the actor afterwards. An actor at
    // height 1 puts the voice at height 3.
    if (Audio3d.value() && source)
        if (::TalkingActor* actor = currentActor_.Get())
            source->transform().SetPosition(actor->transform().position() + nh::Vector3{0, VoiceHeight, 0});

    // A line stepping by audio with no voice to step by waits for input instead of never ending.
    if (!AutoStepByAudio.value() || !voiceStarted_) InputEnd();
}

void SayWaitInputBase::InputEnd() {
    const unsigned run = run_;
    // The lambda captures nothing and takes its values as parameters, because a coroutine copies
    // parameters into its own frame, while captures would vanish with the temporary lambda before
    // the first resume.
    RunForThisLine(armCall_, [](SayWaitInputBase* self, unsigned run) -> nh::Routine {
        co_await nh::NextFrame();
        if (self->run_ != run || !self->isRunning()) co_return;
        if (OrsolinClone::ControllerState::Controller == nh::ControllerType::Joystick) {
            self->canEnd = false;
            self->InputEndDelay();
        } else {
            self->canEnd = true;
        }
        // With a gamepad this turns true while canEnd is still false, so presses during the
        // lock-out reach endDialogueInput and are discarded there.
        self->listening_ = true;
    }(this, run));
}

void SayWaitInputBase::InputEndDelay() {
    const unsigned run = run_;
    // Uses its own slot because it is started from inside the routine held by armCall_, and
    // RunForThisLine kills whatever the slot held before.
    RunForThisLine(lockOutCall_, [](SayWaitInputBase* self, unsigned run) -> nh::Routine {
        co_await nh::WaitSeconds(GamepadLockOutSeconds);
        if (self->run_ == run) self->canEnd = true;
    }(this, run));
}

void SayWaitInputBase::WaitForAudioToStop() {
    const unsigned run = run_;
    nh::Ref<nh::AudioSource> source = AudioSource.value();
    if (!owner()) return;
    // Not one of this run's pending calls: the voice plays on after an interrupted line, and the watch
    // still shuts the mouth when it ends.
    voiceWatch_ =
        StartRoutine([](SayWaitInputBase* self, unsigned run, nh::Ref<nh::AudioSource> source) -> nh::Routine {
            while (source.Get() && source.Get()->isPlaying()) co_await nh::NextFrame();
            self->StopActor();
            if (self->run_ == run && self->isRunning()) self->VoiceEnded();
        }(this, run, source));
}

void SayWaitInputBase::VoiceEnded() {
    // Otherwise the end of the voice changes nothing for the line, which goes on waiting for its
    // press or timer.
    if (AutoStepByAudio.value()) EndAction(true);
}

void SayWaitInputBase::ActorTalking() {
    ::TalkingActor* actor = currentActor_.Get();
    if (!actor) return;
    nh::Log::Info("CurrentActor.StartTalking");
    // A line whose speaker moves no mouth still has to shut one left moving by the line before.
    if (!actorTalk) {
        StopActor();
        return;
    }
    // The mouth follows the voice while one plays, and talks on its own for a silent line.
    nh::AudioSource* source = AudioSource.value().Get();
    if (voiceStarted_ && source) {
        // The two ways of talking replace each other, so the one not wanted is stopped before the
        // other starts.
        actor->StopTalking();
        actor->StartAutoTalking(source);
    } else {
        actor->StopAutoTalking();
        actor->StartTalking();
    }
}

void SayWaitInputBase::endDialogueInput() {
    // Comes before the stops, so a press that is too early leaves the voice playing.
    if (!canEnd) return;
    // Stopping the voice also lets the voice watch finish. By its next check the task has ended,
    // so it does not call VoiceEnded for this line.
    StopAudio();
    StopActor();
    EndAction(true);
}

void SayWaitInputBase::OnUpdate() {
    if (!listening_) return;
    // Each action calls the handler, as two listeners would; the canEnd guard and the task's end keep a
    // second call in the same frame harmless.
    for (std::string_view action : {std::string_view("UISubmit"), std::string_view("Action")}) {
        if (!listening_ || !isRunning()) return;
        if (ConfirmPressed(action)) endDialogueInput();
    }
}

void SayWaitInputBase::OnStop(bool) {
    StopListening();
    // The voice is left playing and, unless Clear is set, so is the box on screen, ready for the
    // next line to overwrite.
    if (Clear.value()) Message::FpsDialogue::DialogueUiToggle.Raise(false);
}

void SayWaitInputBase::StopListening() {
    listening_ = false;
    KillPending();
}

void SayWaitInputBase::KillPending() {
    // voiceWatch_ is not in this list: killing it would leave the mouth moving after an
    // interrupted line. Without a world there is no scheduler to ask, so the handles are just
    // dropped.
    for (nh::RoutineHandle* call : {&armCall_, &lockOutCall_, &timerCall_}) {
        if (*call && nh::World::CurrentOrNull()) nh::Scheduler::Kill(*call);
        *call = {};
    }
}

void SayWaitInputBase::RunForThisLine(nh::RoutineHandle& slot, nh::Routine routine) {
    // A slot holds one call at a time, so arming twice leaves only the later call pending.
    if (slot && nh::World::CurrentOrNull()) nh::Scheduler::Kill(slot);
    slot = StartRoutine(std::move(routine));
}

void SayWaitInputBase::StopAudio() {
    if (nh::AudioSource* source = AudioSource.value().Get()) source->Stop();
}

void SayWaitInputBase::StopActor() {
    if (::TalkingActor* actor = currentActor_.Get()) {
        actor->StopAutoTalking();
        actor->StopTalking();
    }
}

void SayWaitInput::OnExecute() {
    const std::string speaker = CharacterNameGUID.value();
    // Must be set before sayDialogue, which reads it through ActorTalking.
    actorTalk = SpeakerMovesMouth(speaker);
    sayDialogue(speaker, statement.value());
}

void SayWaitInput::endDialogueInput() {
    StopActor();
    SayWaitInputBase::endDialogueInput();
}

std::string SayWaitInput::Summary() const {
    return "<b>" + CharacterName.value() + "</b>: <i>' " + SummaryText(statement.value().text) +
           " '</i> <b>Wait Input</b>";
}

void SayWaitTimer::OnExecute() {
    const std::string speaker = CharacterNameGUID.value();
    actorTalk = SpeakerMovesMouth(speaker);
    sayDialogue(speaker, statement.value());
}

void SayWaitTimer::sayDialogue(const std::string& speakerGuid, const nh::Statement& line) {
    SayWaitInputBase::sayDialogue(speakerGuid, line);
    ActorTalking();
    // The base arms the ending only when no voice carries the line, so this call is what starts
    // the timer for a voiced line stepping by audio.
    InputEnd();
}

// This override never sets listening_, so a confirm press cannot end a timed line.
void SayWaitTimer::InputEnd() {
    // Called twice when not stepping by audio; the second equal timer replaces the first.
    const unsigned run = run_;
    RunForThisLine(timerCall_, [](SayWaitTimer* self, unsigned run, float seconds) -> nh::Routine {
        // Zero or a negative time still waits one frame, so the line never ends inside its own
        // start.
        if (seconds > 0)
            co_await nh::WaitSeconds(seconds);
        else
            co_await nh::NextFrame();
        if (self->run_ == run && self->isRunning()) self->CheckIfEndDialogue();
    }(this, run, WaitTimer.value()));
}

void SayWaitTimer::CheckIfEndDialogue() {
    nh::AudioSource* source = AudioSource.value().Get();
    // With WaitTimer 2 and a 5 s voice stepping by audio, the timer returns here at 2 s and the
    // watch ends the line at 5 s. With a 1 s voice the watch ends it first, and stopping the task
    // cancels the timer.
    if (AutoStepByAudio.value() && source && source->isPlaying()) return; // the voice watch ends it
    EndAction(true);
}

void SayWaitTimer::OnStop(bool) {
    StopListening();
    // Unlike the base, a timed line cuts its voice when it stops, so a voice longer than the timer
    // is not heard to its end.
    StopAudio();
    if (Clear.value()) Message::FpsDialogue::DialogueUiToggle.Raise(false);
}

std::string SayWaitTimer::Summary() const {
    return "<i>' " + SummaryText(statement.value().text) + " '</i> <b>Wait Timer</b>";
}

NH_REGISTER_TASKS(SpokenLines) {
    auto input = nh::TaskRegistry::Action<SayWaitInput>("SayWaitInput");
    // The parameters of the base are declared through this shared helper, so one added to the base
    // must be declared there to reach both tasks.
    DeclareLineParams(input);
    input.Param("CharacterName", &SayWaitInput::CharacterName)
        .Param("CharacterNameGUID", &SayWaitInput::CharacterNameGUID)
        .Param("statement", &SayWaitInput::statement);
    auto timer = nh::TaskRegistry::Action<SayWaitTimer>("SayWaitTimer");
    DeclareLineParams(timer);
    timer.Param("CharacterName", &SayWaitTimer::CharacterName)
        .Param("CharacterNameGUID", &SayWaitTimer::CharacterNameGUID)
        .Param("statement", &SayWaitTimer::statement)
        .Param("WaitTimer", &SayWaitTimer::WaitTimer);
}

} // namespace GraphTasks
