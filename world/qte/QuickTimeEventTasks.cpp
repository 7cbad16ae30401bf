/*
 * Four graph tasks advance a countdown, a struggle meter, a crank and a slider. The first three
 * work in OnUpdate and keep their progress in members and parameters between frames; SliderTween
 * starts its tween in OnExecute and can leave a routine to end the task later. The shake's
 * callbacks and that routine hold raw task pointers, so the destructors stop them first. The
 * registration at the end ties the graph's parameter names to the members.
 */
#include "world/qte/QuickTimeEventTasks.h"

#include <cmath>
#include <cstdio>

#include "core/haptics/VibrationManager.h"
#include "core/hub/Message.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Format.h"
#include "engine/base/Log.h"
#include "engine/base/Mathf.h"
#include "engine/graph/TaskRegistry.h"
#include "engine/input/InputSystem.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/time/Routine.h"
#include "engine/time/RoutineRunner.h"
#include "engine/time/Time.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiTweens.h"
#include "player/CameraShakeFixer.h"
#include "world/decl/QuickTimeEventRumble.h"

namespace GraphTasks {

namespace {

// The caller checks the index first. Whole numbers count as well, so 5 and 5.0 give the same
// threshold. An entry of another type holds its index where it is, so the entries after it wait
// too.
float ThresholdAt(const nh::Value::List& list, int index) {
    const nh::Value& entry = list[static_cast<size_t>(index)];
    if (const float* f = entry.As<float>()) return *f;
    if (const int* i = entry.As<int>()) return static_cast<float>(*i);
    return -INFINITY; // not a number: never due
}

void Rumble(float strength, float duration) {
    if (VibrationManager* rumble = VibrationManager::instance.Get()) rumble->Vibrate(strength, duration);
}

} // namespace

std::string CountdownTimerEnding::FormatTime(float seconds) {
    // Adding one and rounding down moves whole seconds up too: 59.0 becomes 60, shown as 01:00. A
    // last step to -0.01 becomes 0.99, shown as 00:00.
    const float shown = seconds + 1;
    const int minutes = static_cast<int>(std::floor(shown / 60));
    const int wholeSeconds = static_cast<int>(std::floor(std::fmod(shown, 60.0f)));
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", minutes, wholeSeconds);
    return text;
}

void CountdownTimerEnding::OnExecute() {
    // Every run announces from the top: a graph that retries the countdown hears it all again. A time
    // written in the graph (not bound to a variable) starts again from what the graph says.
    audioIndex = 0;
    eventIndex = 0;
    if (!timeRemaining.isBound()) {
        // A negative value means no time has been captured yet. With 10 in the graph, the first
        // run stores 10 and counts it down; the next run writes 10 back.
        if (authoredTime_ < 0)
            authoredTime_ = timeRemaining.value();
        else
            timeRemaining.Set(authoredTime_);
    }
    timerIsRunning.Set(true);
}

void CountdownTimerEnding::OnUpdate() {
    float remaining = timeRemaining.value();
    if (remaining > 0) {
        // The step may pass zero, and this frame still checks clips and events with the result.
        // With 0.01 left and a 0.016 step, -0.006 remains, so a threshold of 0 comes due before
        // the run-out branch is reached next frame.
        remaining -= nh::Time::deltaTime();
        timeRemaining.Set(remaining);
        if (nh::Text* label = timeText.value().Get()) label->SetText(FormatTime(remaining));
        PlayDueClip(remaining);
        FireDueEvent(remaining);
        return;
    }
    // Clearing the flag below makes later frames at zero return here, so running out is logged
    // once a run.
    if (!timerIsRunning.value()) return;
    nh::Log::Info("Time has run out!");
    timeRemaining.Set(0);
    timerIsRunning.Set(false);
}

void CountdownTimerEnding::PlayDueClip(float remaining) {
    const nh::Value::List& times = AudioTimes.view();
    const nh::Value::List& clips = AnnouncerAudioClips.view();
    if (audioIndex >= static_cast<int>(clips.size()) || audioIndex >= static_cast<int>(times.size())) return;
    // An entry is due once the remaining time is at or below its threshold: a threshold of 5 waits
    // at 5.01 and plays at 4.99.
    if (ThresholdAt(times, audioIndex) < remaining) return;
    const nh::Value& entry = clips[static_cast<size_t>(audioIndex)];
    // Advancing before the checks below means a missing source or clip skips this entry instead of
    // holding up the later ones.
    ++audioIndex;
    nh::AudioSource* source = audioSource.value().Get();
    const nh::ResourceValue* clip = entry.As<nh::ResourceValue>();
    if (!source || !clip || !clip->resource) return;
    // The resource is held without its type and the cast does not check it, so this relies on the
    // list holding audio clips, as the registration declares.
    source->SetClip(std::static_pointer_cast<nh::AudioClip>(std::const_pointer_cast<void>(clip->resource)));
    source->Play();
}

void CountdownTimerEnding::FireDueEvent(float remaining) {
    const nh::Value::List& times = EventTimes.view();
    if (eventIndex >= static_cast<int>(times.size())) return;
    if (ThresholdAt(times, eventIndex) < remaining) return;
    const nh::Value::List& names = EventsToFire.view();
    // The index moves on before the name is looked up, so a time without an event is logged once,
    // not every frame.
    const int index = eventIndex++;
    if (index >= static_cast<int>(names.size())) {
        LogError(nh::Str("has no event for the time at entry ", index));
        return;
    }
    if (const std::string* name = names[static_cast<size_t>(index)].As<std::string>()) SendEvent(*name);
}

QuickTimeEventInput::~QuickTimeEventInput() {
    // The shake's completion reaches back into this task; it must not outlive it.
    if (shake_.IsActive()) shake_.Kill();
}

void QuickTimeEventInput::OnExecute() {}

void QuickTimeEventInput::OnUpdate() {
    nh::World* world = nh::World::CurrentOrNull();
    nh::InputPlayer* input = world ? nh::InputSystem::Of(*world).GetPlayer(0) : nullptr;
    if (input && input->GetButtonDown("Action")) {
        escapeProgress += fillRate.value();
        // The strength uses the progress after this press, so rumbles grow as the meter fills:
        // from 0.3, a fill of 0.1 gives 0.4 times the strength per progress.
        Rumble(escapeProgress * QuickTimeEventRumble::InputStrengthPerProgress, QuickTimeEventRumble::InputDuration);
        Shake();
    }
    // Tested before the drain, so a press that just reaches the mark counts: 0.86 plus 0.1 is 0.96
    // and succeeds. The reset lets another run start empty and makes the code below hide the
    // slider.
    if (escapeProgress >= EscapeAt) {
        escapeProgress = 0;
        EndAction(true); // the slider and prompt below are still put right for this frame
    }
    if (escapeProgress > 0) escapeProgress -= drainRate.value() * nh::Time::deltaTime();
    Message::SliderUiSetEvent.Raise(escapeProgress);
    if (escapeProgress > 0) {
        Message::SliderUiToggleEvent.Raise(true);
        Message::InteractionTextUiSetEvent.Raise(std::string(StrugglePromptGuid));
    } else {
        Message::SliderUiToggleEvent.Raise(false);
        Message::InteractionTextUiSetEvent.Raise(std::string());
    }
}

void QuickTimeEventInput::OnStop(bool) { Message::SliderUiToggleEvent.Raise(false); }

void QuickTimeEventInput::Shake() {
    // The flag is set only after a camera is found, so a press without one does not block later
    // shakes.
    if (shakeIsBusy) return;
    nh::Camera* camera = nh::Camera::main();
    if (!camera) return;
    shakeIsBusy = true;
    // The completion callback keeps its own copy of this reference, so it stops the source that
    // was started even if the parameter changes meanwhile.
    nh::Ref<nh::AudioSource> sound = escapeStruggle.value();
    if (nh::AudioSource* source = sound.Get()) source->Play();
    shake_ = nh::TweenShakePosition(camera->transform(), 1.0f, 0.2f, 10, 45.0f, false, true)
                 .SetEase(nh::Ease::Linear)
                 .OnComplete([this, sound] {
                     if (nh::AudioSource* source = sound.Get()) source->Stop();
                     // Completion and kill both clear the flag; without the kill handler, a shake
                     // cut short would block the ones after it.
                     shakeIsBusy = false;
                 })
                 .OnKill([this] { shakeIsBusy = false; });
    if (OrsolinClone::CameraShakeFixer* fixer = OrsolinClone::CameraShakeFixer::instance.Get()) fixer->StartCameraFix();
}

void QuickTimeEventCrank::OnExecute() {
    if (!rope.value().Get()) {
        LogError("has no rope to wind");
        EndAction(false);
    }
}

void QuickTimeEventCrank::OnUpdate() {
    nh::Transform* ropeTransform = rope.value().Get();
    // OnExecute checked the rope too, but it can be destroyed while the crank is being turned.
    if (!ropeTransform) {
        LogError("lost its rope");
        EndAction(false);
        return;
    }
    const float dt = nh::Time::deltaTime();
    float turn = nh::Mathf::Clamp(turnAmount.value(), 0.0f, turnRateLimit.value());
    nh::Transform& crank = *agent();
    // Multiplying on the right turns the crank about its own z axis. Clamping the step to one
    // second limits a long frame to one second's turn.
    crank.SetLocalRotation(crank.localRotation() * nh::Quaternion::Euler(0, 0, turn * nh::Mathf::Clamp01(dt)));
    nh::AudioSource* sound = raiseRopeAudio.value().Get();
    if (turn > 0) {
        // Drain and texture scroll are per frame, while progress is per second: at the default
        // 0.01 a second, 0.9 takes 90 seconds of turning. A drain below zero, such as 0.3 - 0.5 =
        // -0.2, is clamped to 0 next frame.
        turn -= turnDrain.value();
        raiseBucketProgress += raiseBucketAmount.value() * dt;
        materialOffset += materialScrollRate.value();
        if (materialOffset >= 1) materialOffset = 0;
        if (const std::shared_ptr<nh::Material> material = ropeMaterial.value())
            material->SetTextureOffset("_MainTex", {0, materialOffset});
        // A paused sound is tried first so it carries on from where it stopped; Play would start
        // it from the beginning.
        if (sound && sound->isPaused())
            sound->UnPause();
        else if (sound && !sound->isPlaying())
            sound->Play();
    } else if (sound && sound->isPlaying()) {
        sound->Pause();
    }
    turnAmount.Set(turn);
    // This stands outside the turning branch, so from 0.9 on the rope shortens every frame, even
    // with the crank still. At the default rate, a scale of 1 needs about 19.4 seconds to reach
    // 0.03.
    if (raiseBucketProgress >= 0.9f) {
        nh::Vector3 scale = ropeTransform->localScale();
        scale.y -= ropeScaleRate.value() * dt;
        ropeTransform->SetLocalScale(scale);
    }
    if (ropeTransform->localScale().y <= QuickTimeEventRumble::CrankDoneScale) {
        Rumble(QuickTimeEventRumble::CrankStrength, QuickTimeEventRumble::CrankDuration);
        if (sound) sound->Stop();
        EndAction(true);
    }
}

// The waiting routine holds a raw pointer to this task, so it has to be killed before the task is
// gone.
SliderTween::~SliderTween() { OnStop(true); }

void SliderTween::OnExecute() {
    nh::Slider* slider = Slider.value().Get();
    if (!slider) {
        LogError("has no slider to move");
        EndAction(true);
        return;
    }
    // The tween's handle is not kept: OnStop cancels only the wait, not the slider's movement.
    nh::TweenValue(*slider, EndValue.value(), Duration.value());
    if (!WaitUntilComplete.value()) {
        EndAction(true);
        return;
    }
    // The task and time are passed as arguments because a coroutine copies its parameters into its
    // frame, whereas captures would die with this temporary lambda.
    wait_ = StartRoutine([](SliderTween* task, float seconds) -> nh::Routine {
        co_await nh::WaitSeconds(seconds);
        // Cleared before EndAction, so an OnStop that follows finds no handle and does not kill
        // the routine that is still running.
        task->wait_ = {};
        task->EndAction(true);
    }(this, Duration.value()));
}

void SliderTween::OnStop(bool) {
    if (!wait_) return;
    if (nh::World* world = nh::World::CurrentOrNull()) world->routines().Kill(wait_);
    wait_ = {};
}

std::string SliderTween::Summary() const {
    const nh::Slider* slider = Slider.value().Get();
    return nh::Str("<b>", slider ? slider->gameObject().name() : std::string("null"), "</b> Tween <b>",
                   EndValue.value(), "</b> Speed <b>", Duration.value(), "</b>");
}

} // namespace GraphTasks

NH_REGISTER_TASKS(QuickTimeEvents) {
    using namespace GraphTasks;
    using nh::VarKind;
    using nh::VarType;
    // The list parameters name their element types here because a Value::List does not fix them
    // itself; PlayDueClip's cast depends on the clip entry.
    nh::TaskRegistry::Action<CountdownTimerEnding>("CountdownTimerEnding")
        .Param("timeRemaining", &CountdownTimerEnding::timeRemaining)
        .Param("timerIsRunning", &CountdownTimerEnding::timerIsRunning)
        .Param("timeText", &CountdownTimerEnding::timeText)
        .Param("AudioTimes", &CountdownTimerEnding::AudioTimes, VarType{VarKind::List, VarKind::Float, {}})
        .Param("AnnouncerAudioClips", &CountdownTimerEnding::AnnouncerAudioClips,
               VarType{VarKind::List, VarKind::Resource, "clip"})
        .Param("EventTimes", &CountdownTimerEnding::EventTimes, VarType{VarKind::List, VarKind::Float, {}})
        .Param("EventsToFire", &CountdownTimerEnding::EventsToFire, VarType{VarKind::List, VarKind::String, {}})
        .Param("audioSource", &CountdownTimerEnding::audioSource);
    nh::TaskRegistry::Action<QuickTimeEventInput>("QuickTimeEventInput")
        .Param("fillRate", &QuickTimeEventInput::fillRate)
        .Param("drainRate", &QuickTimeEventInput::drainRate)
        .Param("disableFillRate", &QuickTimeEventInput::disableFillRate)
        .Param("escapeStruggle", &QuickTimeEventInput::escapeStruggle);
    nh::TaskRegistry::Action<QuickTimeEventCrank>("QuickTimeEventCrank")
        .Param("turnAmount", &QuickTimeEventCrank::turnAmount)
        .Param("turnDrain", &QuickTimeEventCrank::turnDrain)
        .Param("turnRateLimit", &QuickTimeEventCrank::turnRateLimit)
        .Param("materialScrollRate", &QuickTimeEventCrank::materialScrollRate)
        .Param("raiseBucketAmount", &QuickTimeEventCrank::raiseBucketAmount)
        .Param("ropeScaleRate", &QuickTimeEventCrank::ropeScaleRate)
        .Param("rope", &QuickTimeEventCrank::rope)
        .Param("ropeMaterial", &QuickTimeEventCrank::ropeMaterial)
        .Param("raiseRopeAudio", &QuickTimeEventCrank::raiseRopeAudio);
    nh::TaskRegistry::Action<SliderTween>("SliderTween")
        .Param("Slider", &SliderTween::Slider)
        .Param("EndValue", &SliderTween::EndValue)
        .Param("Duration", &SliderTween::Duration)
        .Param("WaitUntilComplete", &SliderTween::WaitUntilComplete);
}
