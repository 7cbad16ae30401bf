/*
 * Plays one main clip and any number of overlapping one-shots through back-end voices, while
 * keeping its own clock for each. Play, Pause and the like change state_ and tell the back end at
 * once; Tick then advances the clocks, decides when a clip loops or ends, and sends fresh gain,
 * pitch, cut-off and direction to the voices. The level is built in two stages, UncompressedGain
 * and then the mixer's compressor gain, because AddOutputPower measures the first stage only.
 * Listener volume and pause live in the audio system and are read from there.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioLowPassFilter.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSystem.h"
#include "engine/base/Log.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/reflect/TypeRegistry.h"

namespace nh {

namespace {
// Needed ahead of std::clamp, which would hand a NaN straight through.
float Sane(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
} // namespace

void AudioSource::SetClip(std::shared_ptr<AudioClip> newClip) {
    if (newClip == clip) return;
    // The voice is stopped but kept for the next Play. One-shots hold clips of their own and carry
    // on.
    if (state_ != State::Stopped) {
        state_ = State::Stopped;
        time_ = 0;
        if (voice_) AudioSystem::Of(World::Current()).backend().Stop(voice_);
    }
    clip = std::move(newClip);
}

void AudioSource::SetVolume(float value) { volume = std::clamp(Sane(value, 0.0f), 0.0f, 1.0f); }
void AudioSource::SetPitch(float value) { pitch = std::clamp(Sane(value, 1.0f), -3.0f, 3.0f); }

void AudioSource::Awake() {
    // Fields can be written without the setters, so they are brought into range before the source
    // is registered and can play.
    SetVolume(volume);
    SetPitch(pitch);
    spatialBlend = std::clamp(Sane(spatialBlend, 0.0f), 0.0f, 1.0f);
    AudioSystem& system = AudioSystem::Of(World::Current());
    system.RegisterSource(*this);
    if (outputMixer) {
        AudioMixerGroup* group = outputGroup.empty() ? &outputMixer->master() : outputMixer->FindGroup(outputGroup);
        if (!group)
            Log::Error("AudioSource on '", gameObject().name(), "': mixer '", outputMixer->name(), "' has no group '",
                       outputGroup, "'; playing through its master");
        SetOutput(group ? group : &outputMixer->master());
        system.RegisterMixer(outputMixer);
    }
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { ReleaseVoices(); }

void AudioSource::ReleaseVoices() {
    AudioBackend& backend = AudioSystem::Of(World::Current()).backend();
    if (voice_) backend.DestroyVoice(voice_);
    // 0 means no voice. Resetting it makes StartAt ask for a new voice and keeps a second release
    // from destroying the same one twice.
    voice_ = 0;
    for (auto& shot : oneShots_) backend.DestroyVoice(shot.voice);
    oneShots_.clear();
    state_ = State::Stopped;
}

void AudioSource::StartAt(float offset) {
    time_ = offset;
    if (!clip) {
        state_ = State::Stopped;
        return;
    }
    // The voice is made at the first play and reused after that. If none is to be had, the source
    // still counts as playing and Tick moves its time, so isPlaying() and time() behave the same,
    // only unheard.
    if (!voice_) voice_ = AudioSystem::Of(World::Current()).CreateVoice();
    state_ = State::Playing;
    if (voice_) AudioSystem::Of(World::Current()).backend().Play(voice_, clip, offset, Params(1, false));
}

void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        Log::Warning("Audio source on \"", gameObject().name(), "\" is disabled: cannot play");
        return;
    }
    // With a negative pitch the clock in Tick runs down, so it starts at the clip's length; from 0
    // the first step would go below zero and end a clip that does not loop.
    StartAt(pitch < 0 && clip ? clip->length() : 0.0f);
}

void AudioSource::PlayDelayed(float seconds) {
    if (!isActiveAndEnabled()) {
        Log::Warning("Audio source on \"", gameObject().name(), "\" is disabled: cannot play");
        return;
    }
    if (voice_ && state_ != State::Stopped) AudioSystem::Of(World::Current()).backend().Stop(voice_);
    time_ = 0;
    // Only the wait is set up here; Tick counts it down and starts the clip, so even a delay of 0
    // begins at the next step.
    delayLeft_ = std::max(0.0f, Sane(seconds, 0.0f));
    state_ = State::Delayed;
}

void AudioSource::Stop() {
    AudioBackend& backend = AudioSystem::Of(World::Current()).backend();
    // Tested before state_ changes, as the test reads the old state. The main voice is kept for
    // reuse, while those of the one-shots are destroyed.
    if (voice_ && state_ != State::Stopped) backend.Stop(voice_);
    state_ = State::Stopped;
    time_ = 0;
    delayLeft_ = 0;
    for (auto& shot : oneShots_) backend.DestroyVoice(shot.voice);
    oneShots_.clear();
}

void AudioSource::Pause() {
    if (state_ != State::Playing) return;
    state_ = State::Paused;
    if (voice_) AudioSystem::Of(World::Current()).backend().Pause(voice_);
}

void AudioSource::UnPause() {
    if (state_ != State::Paused) return;
    state_ = State::Playing;
    // While the listener is paused only the state changes; Tick resumes the voice when that pause
    // ends.
    if (voice_ && !heldByListener_) AudioSystem::Of(World::Current()).backend().Resume(voice_);
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
    if (!oneShot) return;
    if (!isActiveAndEnabled()) {
        Log::Warning("Audio source on \"", gameObject().name(), "\" is disabled: cannot play");
        return;
    }
    OneShot shot;
    shot.voice = AudioSystem::Of(World::Current()).CreateVoice();
    // Without a voice the one-shot is dropped, unlike the main clip, whose clock runs on
    // regardless.
    if (!shot.voice) return;
    shot.clip = std::move(oneShot);
    shot.scale = std::max(0.0f, Sane(volumeScale, 1.0f));
    // Comes before the push, which moves the clip out of shot.
    AudioSystem::Of(World::Current()).backend().Play(shot.voice, shot.clip, 0, Params(shot.scale, true));
    oneShots_.push_back(std::move(shot));
}

AudioSource* AudioSource::PlayClipAtPoint(std::shared_ptr<AudioClip> oneShot, Vector3 position, float volumeLevel) {
    if (!oneShot) return nullptr;
    GameObject& go = World::Current().CreateObject("One shot audio");
    go.transform().SetPosition(position);
    auto* source = &go.AddComponent<AudioSource>();
    // Play is called explicitly below, once clip, place and volume are set. destroyWhenDone_ makes
    // Tick remove the whole object when playback ends, so the returned pointer must not be kept
    // beyond that.
    source->playOnAwake = false;
    source->spatialBlend = 1;
    source->SetVolume(volumeLevel);
    source->clip = std::move(oneShot);
    source->destroyWhenDone_ = true;
    source->Play();
    return source;
}

void AudioSource::SetTime(float seconds) {
    const float length = clip ? clip->length() : 0.0f;
    time_ = std::clamp(Sane(seconds, 0.0f), 0.0f, length);
    if (voice_ && state_ == State::Playing)
        AudioSystem::Of(World::Current()).backend().Play(voice_, clip, time_, Params(1, false));
}

int AudioSource::timeSamples() const { return clip ? int(time_ * float(clip->frequency())) : 0; }

void AudioSource::SetTimeSamples(int samples) {
    if (clip) SetTime(float(samples) / float(clip->frequency()));
}

void AudioSource::SetOutput(AudioMixerGroup* group) {
    output_ = group;
    // output_ points into the mixer that owns the group, so the mixer is held along with it. Null
    // drops both, and the source falls back to the system's default output.
    outputMixer_ = group ? group->mixer().shared_from_this() : nullptr;
}

float AudioSource::EffectiveGain() const { return EffectiveGain(AudioSystem::Of(World::Current())); }

AudioMixerGroup* AudioSource::routedOutput(const AudioSystem& system) const {
    return output_ ? output_ : system.defaultOutput();
}

float AudioSource::EffectiveGain(const AudioSystem& system) const {
    const AudioMixerGroup* group = routedOutput(system);
    const float compressed = group ? group->mixer().outputGain() : 1.0f;
    return UncompressedGain(system) * compressed;
}

// Measures before compression, so the compressor's gain does not feed back into its own input.
// Squared levels add up: a gain of 0.5 on a clip RMS of 0.4 gives 0.2, which adds 0.04; two such
// sounds make 0.08, about -11 dB. Sources held by the listener's pause add nothing.
void AudioSource::AddOutputPower(const AudioSystem& system) const {
    if (heldByListener_) return;
    const AudioMixerGroup* group = routedOutput(system);
    if (!group || !group->mixer().compressing()) return;
    const float gain = UncompressedGain(system);
    if (!(gain > 0.0f)) return;
    AudioMixer& mixer = group->mixer();
    if (state_ == State::Playing && clip) {
        const float rms = gain * clip->RmsAt(time_);
        mixer.AddOutputPower(rms * rms);
    }
    for (const OneShot& shot : oneShots_) {
        const float rms = gain * shot.scale * shot.clip->RmsAt(shot.time);
        mixer.AddOutputPower(rms * rms);
    }
}

float AudioSource::UncompressedGain(const AudioSystem& system) const {
    if (mute) return 0;
    float gain = std::clamp(Sane(volume, 0.0f), 0.0f, 1.0f);
    if (const AudioMixerGroup* group = routedOutput(system)) gain *= group->EffectiveGain();
    if (!ignoreListenerVolume) gain *= std::clamp(system.listenerVolume, 0.0f, 1.0f);
    const float blend = std::clamp(spatialBlend, 0.0f, 1.0f);
    if (blend > 0) {
        const AudioListener* listener = system.listener();
        const float d = listener ? Vector3::Distance(transform().position(), listener->transform().position()) : 0.0f;
        // The lower bound keeps minD / clamped from dividing by zero, and maxD is raised to at
        // least minD because std::clamp needs ordered limits. Without a listener the distance is
        // 0, which clamps to minD and leaves the full level.
        const float minD = std::max(0.01f, minDistance);
        const float maxD = std::max(minD, maxDistance);
        const float clamped = std::clamp(d, minD, maxD);
        const float attenuation = rolloff == AudioRolloff::Linear
                                      ? (maxD > minD ? 1.0f - (clamped - minD) / (maxD - minD) : 1.0f)
                                      : minD / clamped;
        // Blends between flat and positioned level. With minDistance 1 and distance 4, the
        // logarithmic attenuation is 0.25; a blend of 0.5 then gives 1 + (0.25 - 1) * 0.5 = 0.625.
        gain *= 1.0f + (attenuation - 1.0f) * blend;
    }
    return gain;
}

VoiceParams AudioSource::Params(float scale, bool forOneShot) const {
    return Params(AudioSystem::Of(World::Current()), scale, forOneShot);
}

VoiceParams AudioSource::Params(const AudioSystem& system, float scale, bool forOneShot) const {
    VoiceParams p;
    p.gain = EffectiveGain(system) * scale;
    // The voice gets only the rate; the sign of the pitch acts on time_ in Tick.
    p.pitch = std::fabs(pitch);
    p.loop = forOneShot ? false : loop;
    const AudioMixerGroup* group = routedOutput(system);
    p.lowPassHz = group ? group->EffectiveLowPassHz() : AudioLowPassFilter::MaxHz;
    if (const AudioLowPassFilter* filter = gameObject().GetComponent<AudioLowPassFilter>(); filter && filter->enabled())
        p.lowPassHz = std::min(p.lowPassHz, filter->EffectiveCutoff());
    const float blend = std::clamp(spatialBlend, 0.0f, 1.0f);
    if (const AudioListener* listener = system.listener(); listener && blend > 0) {
        const Vector3 offset = transform().position() - listener->transform().position();
        // The offset is turned into the listener's own axes and scaled so that its length carries
        // the blend.
        p.direction = listener->transform().InverseTransformDirection(offset).normalized() * blend;
    }
    return p;
}

void AudioSource::Tick(const AudioSystem& system, AudioBackend& backend, float seconds) {
    const bool hold = system.listenerPaused && !ignoreListenerPause;
    if (hold != heldByListener_) {
        heldByListener_ = hold;
        // Runs only when the hold changes. Testing for Playing leaves a source paused through
        // Pause() silent when the listener's pause ends.
        if (voice_ && state_ == State::Playing) hold ? backend.Pause(voice_) : backend.Resume(voice_);
        for (auto& shot : oneShots_) hold ? backend.Pause(shot.voice) : backend.Resume(shot.voice);
    }
    if (hold) return;

    if (state_ == State::Delayed) {
        delayLeft_ -= seconds;
        if (delayLeft_ > 0) return;
        // The part of the frame left after the wait goes to the clip: with 0.010 s to wait and a
        // step of 0.016 s, its clock begins 0.006 s in.
        const float late = -delayLeft_;
        delayLeft_ = 0;
        StartAt(0);
        seconds = late;
    }
    if (state_ == State::Playing && clip) {
        const float length = clip->length();
        time_ += seconds * pitch;
        if (time_ >= length || time_ < 0) {
            // Wraps in both directions: in a 2 s clip 2.3 becomes 0.3, and -0.3 becomes 1.7. An
            // empty clip takes the other branch, as fmod by 0 gives no number.
            if (loop && length > 0) {
                time_ = std::fmod(time_, length);
                if (time_ < 0) time_ += length;
            } else {
                state_ = State::Stopped;
                time_ = 0;
                if (voice_) backend.Stop(voice_);
            }
        }
        if (voice_ && state_ == State::Playing) backend.SetParams(voice_, Params(system, 1, false));
    }
    for (size_t i = 0; i < oneShots_.size();) {
        OneShot& shot = oneShots_[i];
        shot.time += seconds * std::fabs(pitch);
        if (shot.time >= shot.clip->length()) {
            // The voice goes first, since shot no longer refers to this entry after the erase. The
            // index stays put because the next one-shot moves into its place.
            backend.DestroyVoice(shot.voice);
            oneShots_.erase(oneShots_.begin() + ptrdiff_t(i));
            continue;
        }
        backend.SetParams(shot.voice, Params(system, shot.scale, true));
        ++i;
    }
    if (destroyWhenDone_ && state_ == State::Stopped && oneShots_.empty()) {
        // Cleared so that a further Tick does not ask for the destruction again.
        destroyWhenDone_ = false;
        World::Current().Destroy(gameObject());
    }
}

void AudioListener::SetVolume(float v) {
    AudioSystem::Of(World::Current()).listenerVolume = std::clamp(Sane(v, 1.0f), 0.0f, 1.0f);
}
float AudioListener::volume() { return AudioSystem::Of(World::Current()).listenerVolume; }
// Only sets the flag; each source acts on it at its next Tick.
void AudioListener::SetPause(bool p) { AudioSystem::Of(World::Current()).listenerPaused = p; }
bool AudioListener::paused() { return AudioSystem::Of(World::Current()).listenerPaused; }
void AudioListener::OnEnable() { AudioSystem::Of(World::Current()).SetListener(this, true); }
void AudioListener::OnDisable() { AudioSystem::Of(World::Current()).SetListener(this, false); }

NH_REGISTER(AudioSource, "AudioSource")
    .Field("clip", &AudioSource::clip)
    .Field("volume", &AudioSource::volume)
    .Field("pitch", &AudioSource::pitch)
    .Field("loop", &AudioSource::loop)
    .Field("mute", &AudioSource::mute)
    .Field("playOnAwake", &AudioSource::playOnAwake)
    .Field("spatialBlend", &AudioSource::spatialBlend)
    .Field("minDistance", &AudioSource::minDistance)
    .Field("maxDistance", &AudioSource::maxDistance)
    .Field("ignoreListenerPause", &AudioSource::ignoreListenerPause)
    .Field("ignoreListenerVolume", &AudioSource::ignoreListenerVolume)
    .Field("outputMixer", &AudioSource::outputMixer)
    .Field("outputGroup", &AudioSource::outputGroup)
    .Op("Play", &AudioSource::Play)
    .Op("Stop", &AudioSource::Stop)
    .Op("Pause", &AudioSource::Pause)
    .Op("UnPause", &AudioSource::UnPause)
    .Op("PlayDelayed", &AudioSource::PlayDelayed)
    .Op("SetVolume", &AudioSource::SetVolume)
    .Op("SetPitch", &AudioSource::SetPitch)
    .Op("SetLoop", &AudioSource::SetLoop)
    .Op("SetMute", &AudioSource::SetMute);

NH_REGISTER(AudioListener, "AudioListener");

} // namespace nh
