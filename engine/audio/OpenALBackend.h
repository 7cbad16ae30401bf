#pragma once

#include <memory>
#include <string>

#include "engine/audio/AudioBackend.h"

namespace nh {

// The real back end over OpenAL Soft. Levels and distance fading are worked out by the audio system;
// OpenAL places each voice around the listener and filters it.
class OpenALBackend final : public AudioBackend {
public:
    // The default output device; null (and `error` set) when there is none, so the caller can fall
    // back to the null back end.
    static std::unique_ptr<OpenALBackend> Open(std::string& error);
    // A device with no sound card behind it: each Advance renders that much sound into memory
    // (ALC_SOFT_loopback), so tests drive the real back end.
    static std::unique_ptr<OpenALBackend> OpenLoopback(int frequency, std::string& error);
    ~OpenALBackend() override;

    std::string name() const override;
    int CreateVoice() override;
    void DestroyVoice(int voice) override;
    void Play(int voice, const std::shared_ptr<const AudioClip>& clip, float offsetSeconds,
              const VoiceParams& params) override;
    void Stop(int voice) override;
    void Pause(int voice) override;
    void Resume(int voice) override;
    void SetParams(int voice, const VoiceParams& params) override;
    void SetListener(Vector3 position, Quaternion rotation) override;
    void Advance(float realSeconds) override;

    // Loopback only: the loudest sample rendered by the last Advance (0..1), and frames rendered.
    float lastPeak() const;
    long long renderedFrames() const;
    // Whether the device has the effects extension the low-pass filter needs.
    bool hasLowPass() const;
    // OpenAL's own view of a voice (for tests of the real back end).
    bool DevicePlaying(int voice) const;

private:
    struct Impl;
    explicit OpenALBackend(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace nh
