/*
 * Plays clips on a source with pitch and volume drawn from ranges, so that repeated sounds vary.
 * The play methods differ in what they draw: plain Play draws both, PlayIgnoreVolume only the
 * pitch, PlayBypass neither, and PlayFade moves from silence to a drawn volume. The source is
 * looked up again on each call, and a missing one makes the call do nothing to the sound. The
 * explicit setters narrow a range to one value, which later plays then keep.
 */
#include "core/audio/AudioSourceVariable.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioTweens.h"
#include "engine/base/Log.h"
#include "engine/object/GameObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/tween/Tween.h"

NH_REGISTER(MinMaxPair, "MinMaxPair").Field("Min", &MinMaxPair::Min).Field("Max", &MinMaxPair::Max);

NH_REGISTER(AudioSourceVariable, "AudioSourceVariable")
    .Field("AudioSource", &AudioSourceVariable::AudioSource)
    .Field("Pitch", &AudioSourceVariable::Pitch)
    .Field("Volume", &AudioSourceVariable::Volume);

// Both ranges have the same type, so swapped arguments compile: volume comes first here, although
// Pitch is initialized first.
AudioSourceVariable::AudioSourceVariable(nh::AudioSource* source, MinMaxPair volume, MinMaxPair pitch)
    : AudioSource(source), Pitch(pitch), Volume(volume) {}

// Shared lookup for operations that report a missing source; the name passed in appears in the
// error, and callers just return on null.
nh::AudioSource* AudioSourceVariable::Source(const char* operation) const {
    nh::AudioSource* source = AudioSource.Get();
    if (!source) nh::Log::Error("AudioSourceVariable.", operation, ": no audio source");
    return source;
}

void AudioSourceVariable::Play() {
    nh::AudioSource* source = AudioSource.Get();
    // A missing source or inactive object is skipped silently. Pitch and volume are set before
    // playback starts, so the first samples already use them.
    if (!source || !source->gameObject().activeInHierarchy()) return;
    source->SetPitch(Pitch.RandomValue());
    source->SetVolume(Volume.RandomValue());
    source->Play();
}

void AudioSourceVariable::Play(const std::shared_ptr<nh::AudioClip>& clip) {
    // The clip is assigned even when the object is inactive and the Play below then does nothing.
    if (nh::AudioSource* source = AudioSource.Get())
        source->SetClip(clip);
    else
        nh::Log::Info("No audio source for clip: ", clip ? clip->name() : std::string("null"));
    Play();
}

void AudioSourceVariable::Play(const std::shared_ptr<nh::AudioClip>& clip, float volume) {
    // Narrows the range first, so the draw inside Play returns this volume. It stays in force for
    // later plays as well.
    SetVolumeExplicit(volume);
    Play(clip);
}

// The source keeps its present volume. Unlike Play, this does not check whether the object is
// active.
void AudioSourceVariable::PlayIgnoreVolume(const std::shared_ptr<nh::AudioClip>& clip) {
    nh::AudioSource* source = Source("PlayIgnoreVolume");
    if (!source) return;
    source->SetClip(clip);
    source->SetPitch(Pitch.RandomValue());
    source->Play();
}

void AudioSourceVariable::PlayBypass(const std::shared_ptr<nh::AudioClip>& clip) {
    nh::AudioSource* source = Source("PlayBypass");
    if (!source) return;
    source->SetClip(clip);
    source->Play();
}

void AudioSourceVariable::PlayFade(const std::shared_ptr<nh::AudioClip>& clip, float duration) {
    nh::AudioSource* source = Source("PlayFade");
    if (!source) return;
    source->SetClip(clip);
    // Silenced before playback so that the clip is not heard at the old volume before the fade
    // begins.
    source->SetVolume(0.0f);
    source->SetPitch(Pitch.RandomValue());
    const float target = Volume.RandomValue();
    source->Play();
    // An earlier StopFade may still be running, and its completion would stop the new clip. This
    // has to precede the new tween, which has the same target.
    nh::Tweens::KillTarget(*source);
    nh::TweenVolume(*source, target, duration);
}

void AudioSourceVariable::Stop() {
    if (nh::AudioSource* source = Source("Stop")) source->Stop();
}

void AudioSourceVariable::StopFade(float duration) {
    nh::AudioSource* source = Source("StopFade");
    if (!source) return;
    nh::Tweens::KillTarget(*source);
    // The source can be destroyed during the fade, so the callback holds a reference it can test
    // instead of the raw pointer.
    nh::Ref<nh::AudioSource> ref(source);
    nh::TweenVolume(*source, 0.0f, duration).OnComplete([ref] {
        if (nh::AudioSource* s = ref.Get()) s->Stop();
    });
}

float AudioSourceVariable::volumeExplicit() const {
    nh::AudioSource* source = AudioSource.Get();
    return source ? source->volume : 0.0f;
}

void AudioSourceVariable::SetVolumeExplicit(float value) {
    if (nh::AudioSource* source = AudioSource.Get()) source->SetVolume(value);
    // Equal ends make each later draw return this value. The range is set even without a source,
    // so the value applies once one is assigned.
    Volume = {value, value};
}

float AudioSourceVariable::pitchexplicit() const {
    nh::AudioSource* source = AudioSource.Get();
    // Without a source this reports 1, the normal playback speed, where the volume getter reports
    // 0.
    return source ? source->pitch : 1.0f;
}

void AudioSourceVariable::SetPitchExplicit(float value) {
    if (nh::AudioSource* source = AudioSource.Get()) source->SetPitch(value);
    Pitch = {value, value};
}

std::shared_ptr<nh::AudioClip> AudioSourceVariable::clip() const {
    nh::AudioSource* source = AudioSource.Get();
    return source ? source->clip : nullptr;
}

void AudioSourceVariable::SetClip(std::shared_ptr<nh::AudioClip> value) {
    if (nh::AudioSource* source = Source("clip")) source->SetClip(std::move(value));
}

bool AudioSourceVariable::isPlaying() const {
    nh::AudioSource* source = AudioSource.Get();
    // A missing source counts as not playing, so code that waits for silence does not wait
    // forever.
    return source && source->isPlaying();
}

bool AudioSourceVariable::mute() const {
    nh::AudioSource* source = AudioSource.Get();
    return source && source->mute;
}

void AudioSourceVariable::SetMute(bool value) {
    if (nh::AudioSource* source = Source("mute")) source->SetMute(value);
}
