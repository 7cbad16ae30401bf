#pragma once

#include <memory>
#include <string>

#include "core/util/MinMaxPair.h"
#include "engine/audio/AudioClip.h"
#include "engine/object/Ref.h"

namespace nh {
class AudioSource;
}

// One audio source with a random pitch and volume on every play, and fades. A plain record that a
// component holds as a field; the ranges are scene data.
class AudioSourceVariable {
public:
    nh::Ref<nh::AudioSource> AudioSource;
    MinMaxPair Pitch{1.0f, 1.0f};
    MinMaxPair Volume{1.0f, 1.0f};

    AudioSourceVariable() = default;
    AudioSourceVariable(nh::AudioSource* source, MinMaxPair volume, MinMaxPair pitch);
    virtual ~AudioSourceVariable() = default;
    AudioSourceVariable(const AudioSourceVariable&) = default;
    AudioSourceVariable& operator=(const AudioSourceVariable&) = default;

    // Plays only when the source exists and its object is active: random pitch and volume.
    void Play();
    // Missing source: logs and plays nothing.
    void Play(const std::shared_ptr<nh::AudioClip>& clip);
    void Play(const std::shared_ptr<nh::AudioClip>& clip, float volume);
    void PlayIgnoreVolume(const std::shared_ptr<nh::AudioClip>& clip);
    void PlayBypass(const std::shared_ptr<nh::AudioClip>& clip);
    // Starts silent and fades in to a random volume of the range.
    void PlayFade(const std::shared_ptr<nh::AudioClip>& clip, float duration);
    void Stop();
    // Fades out, then stops.
    void StopFade(float duration);

    // Writing fixes the range to the value, so later plays keep it.
    float volumeExplicit() const;
    void SetVolumeExplicit(float value);
    float pitchexplicit() const;
    void SetPitchExplicit(float value);
    std::shared_ptr<nh::AudioClip> clip() const;
    void SetClip(std::shared_ptr<nh::AudioClip> value);
    bool isPlaying() const;
    bool mute() const;
    void SetMute(bool value);

protected:
    // The source, or null with the error logged (the fade and bypass forms expect one).
    nh::AudioSource* Source(const char* operation) const;
};
