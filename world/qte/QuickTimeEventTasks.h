#pragma once

#include <memory>
#include <string>

#include "engine/graph/Param.h"
#include "engine/graph/Task.h"
#include "engine/object/Ref.h"
#include "engine/time/RoutineHandle.h"
#include "engine/tween/Tween.h"

namespace nh {
class AudioSource;
class Material;
class Slider;
class Text;
class Transform;
} // namespace nh

// Graph tasks for timed and struggle sequences: a countdown on screen, a struggle filled by
// pressing "Action", a crank the graph feeds with turn speed, and a tween of a UI slider. They do
// their work in the graph's per-frame update; nothing calls them from code.
namespace GraphTasks {

// Counts `timeRemaining` down in game time, shows it as mm:ss (rounded up, so 9.5 s shows 00:10
// and 0.2 s shows 00:01), plays the announcer clip and sends the graph event whose threshold the
// remaining time has reached (thresholds descending; at most one clip and one event a frame). At
// zero it logs and stops counting, but does not end: the graph leaves it through the events it
// sent. A run starts from the first clip and event again, and running out writes 0 into a bound
// variable rather than dropping the binding, so a graph that comes back for another try counts
// from whatever it set (or, unbound, from the time written in the graph).
class CountdownTimerEnding : public nh::ActionTask {
public:
    nh::Param<float> timeRemaining{10.0f};
    nh::Param<bool> timerIsRunning{true};
    nh::Param<nh::Ref<nh::Text>> timeText;
    nh::Param<nh::Value::List> AudioTimes;          // floats
    nh::Param<nh::Value::List> AnnouncerAudioClips; // clips, one per entry of AudioTimes
    nh::Param<nh::Value::List> EventTimes;          // floats
    nh::Param<nh::Value::List> EventsToFire;        // event names, one per entry of EventTimes
    nh::Param<nh::Ref<nh::AudioSource>> audioSource;

    int audioIndex = 0;
    int eventIndex = 0;

    // "mm:ss" for the seconds left, as the countdown shows them.
    static std::string FormatTime(float seconds);

protected:
    void OnExecute() override;
    void OnUpdate() override;

private:
    void PlayDueClip(float remaining);
    void FireDueEvent(float remaining);
    float authoredTime_ = -1; // an unbound time as the graph gave it, once known
};

// A struggle: every "Action" press adds `fillRate` to the escape progress, which drains by
// `drainRate` a second; at 0.95 the task succeeds. Each press rumbles and shakes the camera (one
// shake at a time, with the struggle sound). The progress drives the interaction slider and the
// struggle prompt through the hub; the slider is hidden again when the task stops.
class QuickTimeEventInput : public nh::ActionTask {
public:
    static constexpr const char* StrugglePromptGuid = "5356c3e8-0096-4b46-a495-0f2d728576d4";
    static constexpr float EscapeAt = 0.95f;

    nh::Param<float> fillRate{0.1f};
    nh::Param<float> drainRate{0.1f};
    nh::Param<float> disableFillRate{0.0f}; // kept for graph data that sets it; nothing reads it
    nh::Param<nh::Ref<nh::AudioSource>> escapeStruggle;

    float escapeProgress = 0;
    bool shakeIsBusy = false;

    ~QuickTimeEventInput() override;

protected:
    void OnExecute() override;
    void OnUpdate() override;
    void OnStop(bool interrupted) override;

private:
    void Shake();
    nh::Tween shake_;
};

// A crank on a rope: the graph feeds `turnAmount` (degrees a second), which is held to
// 0..`turnRateLimit` and loses `turnDrain` every frame, so turning has to be kept up. While it
// turns, the crank spins about its local z axis, the rope's texture scrolls and the raise progress
// grows; from 0.9 the rope shortens, and once its local y scale is down to 0.03 the task succeeds.
// The agent is the crank's transform.
class QuickTimeEventCrank : public nh::ActionTaskOf<nh::Transform> {
public:
    nh::Param<float> turnAmount{0.0f};
    nh::Param<float> turnDrain{0.5f};
    nh::Param<float> turnRateLimit{30.0f};
    nh::Param<float> materialScrollRate{0.05f};
    nh::Param<float> raiseBucketAmount{0.01f};
    nh::Param<float> ropeScaleRate{0.05f};
    nh::Param<nh::Ref<nh::Transform>> rope;
    nh::Param<std::shared_ptr<nh::Material>> ropeMaterial;
    nh::Param<nh::Ref<nh::AudioSource>> raiseRopeAudio;

    float raiseBucketProgress = 0;
    float materialOffset = 0;

protected:
    void OnExecute() override;
    void OnUpdate() override;
};

// Tweens a slider's value to `EndValue` over `Duration` seconds; with WaitUntilComplete the task
// ends when the time is up, otherwise at once.
class SliderTween : public nh::ActionTask {
public:
    nh::Param<nh::Ref<nh::Slider>> Slider;
    nh::Param<float> EndValue{1.0f};
    nh::Param<float> Duration{1.0f};
    nh::Param<bool> WaitUntilComplete{false};

    ~SliderTween() override;
    std::string Summary() const;

protected:
    void OnExecute() override;
    void OnStop(bool interrupted) override;

private:
    nh::RoutineHandle wait_;
};

} // namespace GraphTasks
