#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/reflect/ResourceKind.h"

namespace nh {

// Sound data in memory: interleaved float samples in -1..1. Clips are shared (sources, one-shots and
// back ends hold them by shared_ptr) and never change after creation.
class AudioClip {
public:
    // `data` holds frames * channels samples; channels is 1 or 2, frequency in Hz.
    static std::shared_ptr<AudioClip> Create(std::string name, int channels, int frequency, std::vector<float> data);
    // Reads a RIFF/WAVE file (PCM 8, 16, 24 or 32 bit, or 32-bit float; mono or stereo). On failure
    // returns null and sets `error`, naming the file and what is wrong.
    static std::shared_ptr<AudioClip> LoadWav(const std::string& path, std::string& error);
    static std::shared_ptr<AudioClip> LoadWavFromMemory(std::string name, const uint8_t* bytes, size_t size,
                                                        std::string& error);
    // Decodes a whole Ogg Vorbis file (mono or stereo). A stream whose pages fail their checksum, or
    // that ends before its last page, is refused rather than played short.
    static std::shared_ptr<AudioClip> LoadOggFromMemory(std::string name, const uint8_t* bytes, size_t size,
                                                        std::string& error);
    // Dispatches on the extension: .wav or .ogg.
    static std::shared_ptr<AudioClip> Load(const std::string& path, std::string& error);

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    // Length in frames (samples per channel).
    int samples() const { return frames_; }
    float length() const { return frequency_ > 0 ? float(frames_) / float(frequency_) : 0.0f; }
    const std::vector<float>& data() const { return data_; }
    // Copies samples from frame `offsetFrames` on into `out` (interleaved); false when out of range.
    bool GetData(float* out, size_t count, int offsetFrames) const;
    // Unique for the life of the process (back ends key their buffers on it).
    uint64_t id() const { return id_; }
    // The RMS level (linear, loudest channel) of the short block around `seconds`; 0 outside the clip.
    // Mixers read it to know how loud what they play is without touching the samples each frame.
    float RmsAt(float seconds) const;
    static constexpr float LevelBlockSeconds = 0.01f;

private:
    AudioClip() = default;
    std::string name_;
    int channels_ = 1;
    int frequency_ = 44100;
    int frames_ = 0;
    std::vector<float> data_;
    std::vector<float> levels_; // RMS per block of levelBlock_ frames (LevelBlockSeconds)
    int levelBlock_ = 1;
    uint64_t id_ = 0;
};

// Clips by name in scene data: audio/<name>.sound.json (a sound the generator makes, see
// docs/scene-format.md), else audio/<name>.wav, else audio/<name>.ogg; or one added in code with
// ResourceCache<AudioClip>::Shared().Add.
NH_RESOURCE_KIND(AudioClip, "clip");

} // namespace nh
