#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/base/Vector3.h"
#include "engine/object/Component.h"

namespace nh {

class AudioBackend;
class AudioMixer;
class AudioMixerGroup;
class AudioSystem;
struct VoiceParams;

// How a spatial source fades with distance: Logarithmic is minDistance / distance; Linear falls from
// full at minDistance to silence at maxDistance. Beyond maxDistance the level no longer changes.
enum class AudioRolloff { Logarithmic, Linear };

// Plays clips. Playback runs on real time (the time scale does not slow or pause sound); the audio
// system steps it once a frame, so time and is-playing read the same on every back end.
class AudioSource : public Component {
public:
    // Settings (scene data). Volume is kept in 0..1 and pitch in -3..3 when set through the setters
    // and when the source wakes; other writes are read clamped.
    std::shared_ptr<AudioClip> clip;
    float volume = 1.0f;
    float pitch = 1.0f; // playback rate: 2 plays twice as fast (and an octave up)
    bool loop = false;
    bool mute = false;
    bool playOnAwake = true;
    float spatialBlend = 0.0f; // 0: flat (2D), 1: fully positioned (3D)
    float minDistance = 1.0f;
    float maxDistance = 500.0f;
    AudioRolloff rolloff = AudioRolloff::Logarithmic;
    bool ignoreListenerPause = false;
    bool ignoreListenerVolume = false;
    // The mixer group to play through, by the mixer's resource name and the group's name (the
    // mixer's master when the group is empty); resolved when the source wakes. Without a mixer the
    // source plays through the audio system's default output.
    std::shared_ptr<AudioMixer> outputMixer;
    std::string outputGroup;

    // Changing the clip stops what is playing.
    void SetClip(std::shared_ptr<AudioClip> newClip);
    void SetVolume(float value);
    void SetPitch(float value);
    void SetLoop(bool value) { loop = value; }
    void SetMute(bool value) { mute = value; }

    // Plays the clip from the start (restarting it when it plays). A disabled source or one on an
    // inactive object logs a warning and plays nothing.
    void Play();
    // Plays after `seconds` of real time; Play or Stop in between cancels the wait.
    void PlayDelayed(float seconds);
    // Stops the clip and every one-shot; the time goes back to 0.
    void Stop();
    void Pause();
    void UnPause();
    // Plays `oneShot` once over whatever plays (one-shots overlap), at the source's volume times
    // `volumeScale`, following the source's volume, pitch, place and group while it plays.
    void PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1.0f);
    // A temporary positioned source at `position`, removed when its clip ends.
    static AudioSource* PlayClipAtPoint(std::shared_ptr<AudioClip> clip, Vector3 position, float volume = 1.0f);

    // The clip (not one-shots) is playing or waiting on a delayed play; false while paused.
    bool isPlaying() const { return state_ == State::Playing || state_ == State::Delayed; }
    bool isPaused() const { return state_ == State::Paused; }
    int oneShotCount() const { return int(oneShots_.size()); }
    // Playback position in seconds and in samples (frames) of the clip.
    float time() const { return time_; }
    void SetTime(float seconds);
    int timeSamples() const;
    void SetTimeSamples(int samples);

    // The mixer group this source plays through (null: the audio system's default output, if any, else
    // straight to the listener). The source keeps the group's mixer alive.
    void SetOutput(AudioMixerGroup* group);
    AudioMixerGroup* output() const { return output_; }
    // The group the source is heard through: its own, else the system's default output.
    AudioMixerGroup* routedOutput(const AudioSystem& system) const;

    // The level sent to the device now: volume, mute, group chain, listener volume, distance and the
    // routed mixer's compressor.
    float EffectiveGain() const;
    int voice() const { return voice_; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class AudioSystem;
    enum class State { Stopped, Delayed, Playing, Paused };
    struct OneShot {
        int voice = 0;
        std::shared_ptr<AudioClip> clip;
        float time = 0;
        float scale = 1;
    };

    void StartAt(float offset);
    // The system passes itself: it steps every source each frame, so nothing is looked up per source.
    void Tick(const AudioSystem& system, AudioBackend& backend, float seconds);
    float EffectiveGain(const AudioSystem& system) const;
    float UncompressedGain(const AudioSystem& system) const;
    // Adds what this source plays now to its mixer's measure, when that mixer compresses.
    void AddOutputPower(const AudioSystem& system) const;
    VoiceParams Params(float scale, bool forOneShot) const;
    VoiceParams Params(const AudioSystem& system, float scale, bool forOneShot) const;
    void ReleaseVoices();

    State state_ = State::Stopped;
    float time_ = 0;
    float delayLeft_ = 0;
    bool heldByListener_ = false;
    bool destroyWhenDone_ = false;
    int voice_ = 0;
    std::vector<OneShot> oneShots_;
    AudioMixerGroup* output_ = nullptr;
    std::shared_ptr<AudioMixer> outputMixer_;
};

// The ears: sources are heard from the last enabled listener's place. Volume and pause are global.
class AudioListener : public Component {
public:
    static void SetVolume(float volume);
    static float volume();
    // Pauses every source that does not ignore listener pause.
    static void SetPause(bool paused);
    static bool paused();

protected:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace nh
