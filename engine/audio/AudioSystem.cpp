/*
 * Runs the per-frame audio step: mixers move first, then output levels are measured for
 * compressing mixers, the listener's pose goes to the back end, the sources tick, and last the
 * back end advances by the same time. Sources, mixers and listeners are held through references
 * that turn null when the object dies, so dead entries are skipped and swept later. The default
 * output's mixer is the exception, as a shared pointer keeps it alive.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/base/Log.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"

namespace nh {

AudioSystem::AudioSystem(World& world) : backend_(std::make_unique<NullAudioBackend>()) {
    // After the late per-frame callbacks, so listener and sources are where this frame put them.
    world.AddHook(
        FramePhase::Render, [this] { Update(World::Current().clocks().unscaledDeltaTime); }, -1000);
}

AudioBackend& AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
    // Null is swapped for the null back end, so backend_ can be dereferenced everywhere without a
    // check.
    if (!backend) backend = std::make_unique<NullAudioBackend>();
    // Voices belong to the old device: forget them, the sources make new ones on their next play.
    for (auto& ref : sources_)
        if (AudioSource* s = ref.Get()) {
            // Zero means no voice, as in CreateVoice. A number from the old device would mean
            // nothing to the new one.
            s->voice_ = 0;
            s->oneShots_.clear();
            if (s->state_ == AudioSource::State::Playing) s->state_ = AudioSource::State::Stopped;
        }
    backend_ = std::move(backend);
    dropped_ = 0;
    return *backend_;
}

NullAudioBackend* AudioSystem::nullBackend() { return dynamic_cast<NullAudioBackend*>(backend_.get()); }

int AudioSystem::CreateVoice() {
    const int voice = backend_->CreateVoice();
    // The short circuit counts refusals only, and only the first since the last SetBackend is
    // logged.
    if (!voice && dropped_++ == 0)
        Log::Warning("Audio: the ", backend_->name(), " back end has no voice left; sounds are dropped");
    return voice;
}

void AudioSystem::RegisterSource(AudioSource& source) { sources_.emplace_back(source); }

void AudioSystem::RegisterMixer(const std::shared_ptr<AudioMixer>& mixer) {
    if (!mixer) return;
    for (const auto& known : mixers_)
        if (known.lock() == mixer) return;
    mixers_.push_back(mixer);
}

void AudioSystem::SetDefaultOutput(AudioMixerGroup* group) {
    defaultOutput_ = group;
    // shared_from_this needs the mixer to be owned by a shared_ptr already; otherwise it throws.
    defaultOutputMixer_ = group ? group->mixer().shared_from_this() : nullptr;
    if (defaultOutputMixer_) RegisterMixer(defaultOutputMixer_);
}

void AudioSystem::SetListener(AudioListener* listener, bool enabled) {
    // Removing before appending keeps a listener from being listed twice and moves it to the end,
    // where listener() looks first. Enabling A, B, then A again leaves B, A, so A is heard.
    std::erase_if(listeners_, [&](const Ref<AudioListener>& r) { return !r || r.Get() == listener; });
    if (enabled) listeners_.emplace_back(listener);
}

AudioListener* AudioSystem::listener() const {
    for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it)
        if (AudioListener* l = it->Get()) return l;
    return nullptr;
}

void AudioSystem::Update(float seconds) {
    for (auto& weak : mixers_)
        if (auto mixer = weak.lock()) mixer->Update(seconds);
    std::erase_if(mixers_, [](const std::weak_ptr<AudioMixer>& w) { return w.expired(); });
    MeasureMixers(seconds);

    if (AudioListener* l = listener()) backend_->SetListener(l->transform().position(), l->transform().rotation());
    // The count is taken up front and the loop goes by index, so a source registered during a Tick
    // may grow the vector; it first ticks next frame.
    const size_t count = sources_.size();
    bool stale = false;
    for (size_t i = 0; i < count; ++i) {
        AudioSource* s = sources_[i].Get();
        if (!s) {
            stale = true;
            continue;
        }
        s->Tick(*this, *backend_, seconds);
    }
    // Sweeping waits until the loop is over, as erasing inside it would shift the indexes.
    if (stale) std::erase_if(sources_, [](const Ref<AudioSource>& r) { return !r; });
    backend_->Advance(seconds);
}

void AudioSystem::MeasureMixers(float seconds) {
    // Only a compressing mixer needs to know how loud it is: with none, no source is visited.
    bool any = false;
    for (auto& weak : mixers_)
        if (auto mixer = weak.lock(); mixer && mixer->compressing()) any = true;
    if (!any) return;
    // All sources must add their power before the loop below lets a mixer turn the sum into a
    // level.
    for (const Ref<AudioSource>& r : sources_)
        if (const AudioSource* s = r.Get()) s->AddOutputPower(*this);
    for (auto& weak : mixers_)
        if (auto mixer = weak.lock(); mixer && mixer->compressing()) mixer->MeasureOutput(seconds);
}

} // namespace nh
