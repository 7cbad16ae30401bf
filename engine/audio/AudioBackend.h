#pragma once

#include <memory>
#include <string>

#include "engine/base/Quaternion.h"
#include "engine/base/Vector3.h"

namespace nh {

class AudioClip;

// What one playing voice sounds like this frame. Gain already holds volume, mute, mixer groups,
// listener volume and distance attenuation; `direction` is where the sound comes from in the
// listener's space, scaled by the spatial blend (zero: no panning).
struct VoiceParams {
    float gain = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    Vector3 direction;
    float lowPassHz = 22000.0f;
};

// The device seam. The audio system owns playback state and timing (so playback reads the same on
// every back end); a back end only makes the sound. Voice ids are positive; 0 means none.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual std::string name() const = 0;
    // 0 when the device has no voice left.
    virtual int CreateVoice() = 0;
    virtual void DestroyVoice(int voice) = 0;
    // Starts `clip` at `offsetSeconds`.
    virtual void Play(int voice, const std::shared_ptr<const AudioClip>& clip, float offsetSeconds,
                      const VoiceParams& params) = 0;
    virtual void Stop(int voice) = 0;
    virtual void Pause(int voice) = 0;
    virtual void Resume(int voice) = 0;
    virtual void SetParams(int voice, const VoiceParams& params) = 0;
    virtual void SetListener(Vector3 position, Quaternion rotation) = 0;
    // Called once a frame with the real time that passed.
    virtual void Advance(float realSeconds) {}
};

} // namespace nh
