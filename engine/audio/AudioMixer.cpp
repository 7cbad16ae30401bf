/*
 * Combines volumes and cut-offs along a tree of groups by walking parent links to the root, so a
 * group's change reaches everything below it at the next read. Exposed parameters sit in front of
 * the groups and the compressor, and their values go through Write, which limits, applies and
 * stores them. Snapshots hold such values by name; StartTransition notes a start and an end for
 * each parameter and Update moves between them. Apart from that, MeasureOutput turns the power
 * added during a frame into the compressor's gain.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/base/Log.h"

namespace nh {

constexpr float SilenceDb = -80.0f;

// Silence is exact: -80 dB and below gives 0 rather than 0.0001, so a group at -80 mutes its whole
// branch. -20 dB gives 10^(-20/20) = 0.1.
float AudioMixer::DbToGain(float db) { return db <= SilenceDb ? 0.0f : std::pow(10.0f, db / 20.0f); }
float AudioMixer::GainToDb(float gain) {
    return gain <= 1e-4f ? SilenceDb : std::max(SilenceDb, 20.0f * std::log10(gain));
}

void AudioMixerGroup::SetVolumeDb(float db) { volumeDb_ = std::isfinite(db) ? std::clamp(db, SilenceDb, 20.0f) : 0.0f; }
void AudioMixerGroup::SetLowPassHz(float hz) {
    lowPassHz_ = std::isfinite(hz) ? std::clamp(hz, 10.0f, 22000.0f) : 22000.0f;
}

float AudioMixerGroup::EffectiveGain() const {
    float gain = 1;
    for (const AudioMixerGroup* g = this; g; g = g->parent_) gain *= AudioMixer::DbToGain(g->volumeDb_);
    return gain;
}

float AudioMixerGroup::EffectiveLowPassHz() const {
    float hz = 22000;
    for (const AudioMixerGroup* g = this; g; g = g->parent_) hz = std::min(hz, g->lowPassHz_);
    return hz;
}

void AudioMixerSnapshot::Set(std::string_view parameter, float value) {
    // Only the name is checked. The value is kept as given, limited by Write when it is applied,
    // and not heard before a transition or ClearFloat reads it.
    if (!mixer_->Find(parameter)) {
        Log::Error("Mixer \"", mixer_->name(), "\" snapshot \"", name_, "\": no exposed parameter \"", parameter, "\"");
        return;
    }
    values_[std::string(parameter)] = value;
}

bool AudioMixerSnapshot::Get(std::string_view parameter, float& value) const {
    auto it = values_.find(parameter);
    if (it == values_.end()) return false;
    value = it->second;
    return true;
}

void AudioMixerSnapshot::TransitionTo(float seconds) { mixer_->StartTransition(*this, seconds); }

std::shared_ptr<AudioMixer> AudioMixer::Create(std::string name) {
    // The constructor is private, which rules out std::make_shared. A shared_ptr has to own the
    // mixer because AudioSource::SetOutput calls shared_from_this on it.
    auto mixer = std::shared_ptr<AudioMixer>(new AudioMixer());
    mixer->name_ = std::move(name);
    // Master goes in first: master() returns groups_.front(), and AddGroup hangs groups without a
    // usable parent on it.
    auto master = std::make_unique<AudioMixerGroup>();
    master->name_ = "Master";
    master->mixer_ = mixer.get();
    mixer->groups_.push_back(std::move(master));
    // A mixer read with no world running (checking data files) is stepped by the world that uses it.
    if (World* world = World::CurrentOrNull()) AudioSystem::Of(*world).RegisterMixer(mixer);
    return mixer;
}

AudioMixer::~AudioMixer() = default;

AudioMixerGroup& AudioMixer::AddGroup(std::string name, AudioMixerGroup* parent) {
    if (AudioMixerGroup* existing = FindGroup(name)) {
        Log::Error("Mixer \"", name_, "\": group \"", name, "\" already exists");
        return *existing;
    }
    if (parent && &parent->mixer() != this) parent = nullptr;
    auto group = std::make_unique<AudioMixerGroup>();
    group->name_ = std::move(name);
    group->mixer_ = this;
    group->parent_ = parent ? parent : &master();
    groups_.push_back(std::move(group));
    return *groups_.back();
}

AudioMixerGroup* AudioMixer::FindGroup(std::string_view name) const {
    for (const auto& g : groups_)
        if (g->name_ == name) return g.get();
    return nullptr;
}

// Walks up from each group and keeps it when the walk meets root. With Drums under Music under
// Master, "Music" finds Music and Drums; an unknown name finds nothing.
std::vector<AudioMixerGroup*> AudioMixer::FindMatchingGroups(std::string_view name) const {
    std::vector<AudioMixerGroup*> found;
    AudioMixerGroup* root = FindGroup(name);
    if (!root) return found;
    for (const auto& g : groups_)
        for (const AudioMixerGroup* p = g.get(); p; p = p->parent_)
            if (p == root) {
                found.push_back(g.get());
                break;
            }
    return found;
}

// The pointer leads into parameters_, so it holds only until the next Expose, which may move the
// elements.
AudioMixer::Parameter* AudioMixer::Find(std::string_view name) {
    for (auto& p : parameters_)
        if (p.name == name) return &p;
    return nullptr;
}
const AudioMixer::Parameter* AudioMixer::Find(std::string_view name) const {
    return const_cast<AudioMixer*>(this)->Find(name);
}

bool AudioMixer::Expose(std::string parameter, Kind kind, AudioMixerGroup* group, float initial) {
    if (Find(parameter)) {
        Log::Error("Mixer \"", name_, "\": parameter \"", parameter, "\" is already exposed");
        return false;
    }
    if (group && &group->mixer() != this) {
        Log::Error("Mixer \"", name_, "\": parameter \"", parameter, "\" names a group of another mixer");
        return false;
    }
    Parameter p;
    p.name = std::move(parameter);
    p.kind = kind;
    p.group = group;
    parameters_.push_back(p);
    // Write works on the stored element so that the limited value is both applied and kept.
    // Snapshots made earlier then receive it too; without that, a transition to them would pass
    // over the new parameter.
    Write(parameters_.back(), initial);
    for (auto& s : snapshots_) s->values_[parameters_.back().name] = parameters_.back().value;
    return true;
}

bool AudioMixer::ExposeVolume(std::string parameter, AudioMixerGroup& group) {
    return Expose(std::move(parameter), Kind::Volume, &group, group.volumeDb());
}
bool AudioMixer::ExposeLowPass(std::string parameter, AudioMixerGroup& group) {
    return Expose(std::move(parameter), Kind::LowPass, &group, group.lowPassHz());
}
bool AudioMixer::ExposeValue(std::string parameter, float initial) {
    return Expose(std::move(parameter), Kind::Value, nullptr, initial);
}
bool AudioMixer::ExposeCompressor(std::string parameter, float initialDb) {
    return Expose(std::move(parameter), Kind::Compressor, nullptr, initialDb);
}

float AudioMixer::CompressorLevelToAmount(float db) {
    if (!std::isfinite(db) || db <= -80.0f) return 0.0f;
    return DbToGain(std::min(db, 0.0f));
}

void AudioMixer::MeasureOutput(float seconds) {
    // The sum is taken and cleared so that the next frame starts from nothing. Power is already
    // squared, hence 10 and not 20 times the logarithm: 0.25 gives about -6 dB. The -160 dB floor
    // avoids log10(0).
    const float power = outputPower_;
    outputPower_ = 0.0f;
    const float levelDb = power > 1e-16f ? 10.0f * std::log10(power) : -160.0f;
    outputGain_ = compressor_.Step(levelDb, seconds);
}

void AudioMixer::Write(Parameter& p, float value) {
    switch (p.kind) {
    case Kind::Volume:
        p.group->SetVolumeDb(value);
        p.value = p.group->volumeDb();
        break;
    case Kind::LowPass:
        p.group->SetLowPassHz(value);
        p.value = p.group->lowPassHz();
        break;
    case Kind::Value: p.value = std::isfinite(value) ? value : 0.0f; break;
    case Kind::Compressor:
        p.value = std::isfinite(value) ? std::clamp(value, -80.0f, 0.0f) : -80.0f;
        compressor_.amount = CompressorLevelToAmount(p.value);
        if (!compressing()) compressor_.Reset();
        outputGain_ = compressor_.gain();
        break;
    }
}

bool AudioMixer::SetFloat(std::string_view parameter, float value) {
    Parameter* p = Find(parameter);
    if (!p) return false;
    p->overridden = true;
    // Without this, a running transition would overwrite the game's value at the next Update.
    p->blending = false;
    Write(*p, value);
    return true;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& value) const {
    const Parameter* p = Find(parameter);
    if (!p) return false;
    value = p->value;
    return true;
}

bool AudioMixer::ClearFloat(std::string_view parameter) {
    Parameter* p = Find(parameter);
    if (!p) return false;
    p->overridden = false;
    float v;
    // The value jumps to the current snapshot's, with no blend. If there is no current snapshot,
    // it stays as it is.
    if (current_ && current_->Get(p->name, v)) Write(*p, v);
    return true;
}

std::vector<std::string> AudioMixer::parameterNames() const {
    std::vector<std::string> names;
    for (const auto& p : parameters_) names.push_back(p.name);
    return names;
}

AudioMixerSnapshot& AudioMixer::AddSnapshot(std::string name) {
    if (AudioMixerSnapshot* existing = FindSnapshot(name)) {
        Log::Error("Mixer \"", name_, "\": snapshot \"", name, "\" already exists");
        return *existing;
    }
    auto snapshot = std::make_unique<AudioMixerSnapshot>();
    snapshot->name_ = std::move(name);
    snapshot->mixer_ = this;
    for (const auto& p : parameters_) snapshot->values_[p.name] = p.value;
    snapshots_.push_back(std::move(snapshot));
    if (!current_) current_ = snapshots_.back().get();
    return *snapshots_.back();
}

AudioMixerSnapshot* AudioMixer::FindSnapshot(std::string_view name) const {
    for (const auto& s : snapshots_)
        if (s->name_ == name) return s.get();
    return nullptr;
}

void AudioMixer::StartTransition(AudioMixerSnapshot& snapshot, float seconds) {
    current_ = &snapshot;
    for (auto& p : parameters_) {
        float target;
        // Old blends are dropped first, so a parameter the new snapshot lacks stops where it is.
        // Starting from the present value lets one transition interrupt another without a jump.
        p.blending = false;
        if (p.overridden || !snapshot.Get(p.name, target)) continue;
        p.from = p.value;
        p.to = target;
        p.blending = true;
    }
    transitionLength_ = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
    transitionLeft_ = transitionLength_;
    // A zero length is finished here, since Update returns early when no time is left and
    // otherwise divides by the length.
    if (transitionLength_ <= 0) {
        transitionLeft_ = 0;
        for (auto& p : parameters_)
            if (p.blending) {
                Write(p, p.to);
                p.blending = false;
            }
    }
}

void AudioMixer::Update(float seconds) {
    if (transitionLeft_ <= 0) return;
    // Stopping at 0 makes the last step land on t = 1. The blend is linear in the parameter's own
    // unit: going from 0 to -20 dB over 2 s, a step of 0.5 s leaves 1.5 s, so t = 0.25 and the
    // value is -5 dB.
    transitionLeft_ = std::max(0.0f, transitionLeft_ - seconds);
    const float t = 1.0f - transitionLeft_ / transitionLength_;
    for (auto& p : parameters_) {
        if (!p.blending) continue;
        Write(p, p.from + (p.to - p.from) * t);
        if (transitionLeft_ <= 0) p.blending = false;
    }
}

} // namespace nh
