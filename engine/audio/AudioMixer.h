#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/DynamicsCompressor.h"
#include "engine/reflect/ResourceKind.h"

namespace nh {

class AudioMixer;

// A node of a mixer's tree: its volume in dB (-80 is silence) and a low-pass cut-off in Hz
// (22000: open) apply to every source routed to it and to every group below it.
class AudioMixerGroup {
public:
    const std::string& name() const { return name_; }
    AudioMixerGroup* parent() const { return parent_; }
    AudioMixer& mixer() const { return *mixer_; }
    float volumeDb() const { return volumeDb_; }
    float lowPassHz() const { return lowPassHz_; }
    void SetVolumeDb(float db);
    void SetLowPassHz(float hz);
    // Product of the volumes from here to the root, as a linear gain.
    float EffectiveGain() const;
    // The lowest cut-off from here to the root.
    float EffectiveLowPassHz() const;

private:
    friend class AudioMixer;
    std::string name_;
    AudioMixer* mixer_ = nullptr;
    AudioMixerGroup* parent_ = nullptr;
    float volumeDb_ = 0;
    float lowPassHz_ = 22000;
};

// A saved set of exposed-parameter values that the mixer can blend to.
class AudioMixerSnapshot {
public:
    const std::string& name() const { return name_; }
    AudioMixer& mixer() const { return *mixer_; }
    void Set(std::string_view parameter, float value);
    bool Get(std::string_view parameter, float& value) const;
    // Blends every parameter the snapshot holds from its present value to the snapshot's over
    // `seconds` of real time (time scale does not slow it); 0 jumps at once.
    void TransitionTo(float seconds);

private:
    friend class AudioMixer;
    std::string name_;
    AudioMixer* mixer_ = nullptr;
    std::map<std::string, float, std::less<>> values_;
};

// A mixer: a tree of groups under "Master", exposed parameters and snapshots. Mixers are shared
// (sources hold their output group through the mixer that owns it) and are stepped by the audio
// system each frame. The master carries a compressor: while its amount is above 0 the audio system
// measures what plays through the mixer each frame, and the compressor's gain (outputGain) applies to
// every source routed to it.
//
// Parameter values set with SetFloat are the game's own (settings, scripts): snapshots leave them
// alone until ClearFloat hands them back, so a snapshot change never undoes a user's volume setting.
class AudioMixer : public std::enable_shared_from_this<AudioMixer> {
public:
    static std::shared_ptr<AudioMixer> Create(std::string name);
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    const std::string& name() const { return name_; }
    AudioMixerGroup& master() { return *groups_.front(); }
    // A new group under `parent` (master when null). Names are unique in a mixer: a taken name
    // logs an error and returns the group that has it.
    AudioMixerGroup& AddGroup(std::string name, AudioMixerGroup* parent = nullptr);
    AudioMixerGroup* FindGroup(std::string_view name) const;
    // The group and every group below it.
    std::vector<AudioMixerGroup*> FindMatchingGroups(std::string_view path) const;

    // Exposes a group's volume (dB, clamped to -80..20) or low-pass cut-off (Hz, 10..22000), or a
    // plain value for effects the game reads itself, under a parameter name. A taken name fails.
    bool ExposeVolume(std::string parameter, AudioMixerGroup& group);
    bool ExposeLowPass(std::string parameter, AudioMixerGroup& group);
    bool ExposeValue(std::string parameter, float initial);
    // Exposes the master compressor's level in dB (clamped to -80..0): -80 bypasses it, 0 compresses
    // fully, levels between blend the compressed gain with the untouched one.
    bool ExposeCompressor(std::string parameter, float initialDb = -80.0f);

    DynamicsCompressor& compressor() { return compressor_; }
    const DynamicsCompressor& compressor() const { return compressor_; }
    bool compressing() const { return compressor_.amount > 0.0f; }
    // The compressor's present gain on everything routed here (1 while it is bypassed).
    float outputGain() const { return outputGain_; }
    // The audio system's measure of a frame: the power (RMS squared) of each sound playing through this
    // mixer is added, then the compressor steps by the frame's length on their sum.
    void AddOutputPower(float power) { outputPower_ += power; }
    void MeasureOutput(float seconds);
    static float CompressorLevelToAmount(float db);

    // False (and nothing changes) for a name that is not exposed.
    bool SetFloat(std::string_view parameter, float value);
    bool GetFloat(std::string_view parameter, float& value) const;
    // Hands the parameter back to the snapshots: it takes the last snapshot's value.
    bool ClearFloat(std::string_view parameter);
    std::vector<std::string> parameterNames() const;

    // A snapshot holding the present value of every exposed parameter.
    AudioMixerSnapshot& AddSnapshot(std::string name);
    AudioMixerSnapshot* FindSnapshot(std::string_view name) const;
    AudioMixerSnapshot* currentSnapshot() const { return current_; }
    bool inTransition() const { return transitionLeft_ > 0; }

    // Steps snapshot transitions.
    void Update(float realSeconds);

    static float DbToGain(float db);
    static float GainToDb(float gain);

    // Reads a mixer file (docs/scene-format.md): its groups, exposed parameters and snapshots. False
    // with `error` naming the file and the key; nothing is made then.
    static std::shared_ptr<AudioMixer> Parse(std::string_view text, std::string_view file, std::string name,
                                             std::string& error);

private:
    friend class AudioMixerSnapshot;
    AudioMixer() = default;

    enum class Kind { Volume, LowPass, Value, Compressor };
    struct Parameter {
        std::string name;
        Kind kind = Kind::Value;
        AudioMixerGroup* group = nullptr;
        float value = 0;
        bool overridden = false;
        float from = 0, to = 0;
        bool blending = false;
    };
    Parameter* Find(std::string_view name);
    const Parameter* Find(std::string_view name) const;
    bool Expose(std::string parameter, Kind kind, AudioMixerGroup* group, float initial);
    void Write(Parameter& p, float value);
    void StartTransition(AudioMixerSnapshot& snapshot, float seconds);

    std::string name_;
    std::vector<std::unique_ptr<AudioMixerGroup>> groups_;
    std::vector<Parameter> parameters_;
    std::vector<std::unique_ptr<AudioMixerSnapshot>> snapshots_;
    AudioMixerSnapshot* current_ = nullptr;
    float transitionLength_ = 0;
    float transitionLeft_ = 0;
    DynamicsCompressor compressor_;
    float outputGain_ = 1.0f;
    float outputPower_ = 0.0f;
};

// Mixers are resources: "audio/<name>.mixer.json" (docs/scene-format.md) names the groups, each under
// its parent, the exposed parameters and the snapshots. Every user of one name shares one mixer.
NH_RESOURCE_KIND(AudioMixer, "mixer");

} // namespace nh
