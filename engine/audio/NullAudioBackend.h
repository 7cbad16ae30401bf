#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace nh {

// No device: keeps each voice's state, advances playback with time and records every command, so
// tests can read what would have been heard.
class NullAudioBackend final : public AudioBackend {
public:
    struct Voice {
        std::shared_ptr<const AudioClip> clip;
        bool playing = false;
        bool paused = false;
        float position = 0; // seconds into the clip
        VoiceParams params;

        // What the listener would hear of a tone of `hz` through the voice's level and low-pass.
        float LevelAt(float hz) const;
        // The low-pass's high-frequency gain, as the real back end hands it to the device.
        float gainHF() const;
    };

    std::string name() const override { return "null"; }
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

    // Commands in order, e.g. "play 3 step 0.000", "stop 3", "pause 3" (parameter updates are kept
    // in each voice, not logged: they come every frame).
    const std::vector<std::string>& calls() const { return calls_; }
    void ClearCalls() { calls_.clear(); }
    const Voice* voice(int id) const;
    int voiceCount() const { return int(voices_.size()); }
    int playingCount() const;
    // Voice cap, to test running out of voices.
    int maxVoices = 256;
    Vector3 listenerPosition;

private:
    std::map<int, Voice> voices_;
    std::vector<std::string> calls_;
    int nextVoice_ = 1;
};

} // namespace nh
