/*
 * Picks a random clip for each play and hands it to the base class, which sets pitch and volume
 * and drives the source. Looping is a scheduler routine that waits for silence, pauses for a
 * random time and plays again. The handle in loopCoroutine is the single link to that routine, and
 * starting, stopping and destroying the player all go through it.
 */
#include "core/audio/AudioSourceRandomClip.h"

#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/object/GameObject.h"
#include "engine/object/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Routine.h"
#include "engine/time/Scheduler.h"

NH_REGISTER(AudioSourceRandomClip, "AudioSourceRandomClip")
    .Base<AudioSourceVariable>()
    .Field("LoopPauseTime", &AudioSourceRandomClip::LoopPauseTime)
    .Field("clips", &AudioSourceRandomClip::clips);

AudioSourceRandomClip::AudioSourceRandomClip(nh::AudioSource* source, MinMaxPair volume, MinMaxPair pitch)
    : AudioSourceVariable(source, volume, pitch) {}

AudioSourceRandomClip::~AudioSourceRandomClip() {
    // At shutdown the player can outlive the world, and then there is nothing left to kill the
    // routine in.
    if (loopCoroutine && nh::World::CurrentOrNull()) nh::Scheduler::Kill(loopCoroutine);
}

// The handle stays empty, so destroying the copy cannot kill the original's loop. The warning flag
// also starts afresh.
AudioSourceRandomClip::AudioSourceRandomClip(const AudioSourceRandomClip& other)
    : AudioSourceVariable(other), LoopPauseTime(other.LoopPauseTime), clips(other.clips),
      currentClip(other.currentClip) {}

// A loop already running on the target is left alone and uses the new clips and pause range from
// its next step.
AudioSourceRandomClip& AudioSourceRandomClip::operator=(const AudioSourceRandomClip& other) {
    if (this == &other) return *this;
    AudioSourceVariable::operator=(other);
    LoopPauseTime = other.LoopPauseTime;
    clips = other.clips;
    currentClip = other.currentClip;
    return *this;
}

std::shared_ptr<nh::AudioClip> AudioSourceRandomClip::Choose() {
    if (clips.empty()) {
        if (!warnedEmpty_) {
            warnedEmpty_ = true;
            nh::AudioSource* source = AudioSource.Get();
            nh::Log::Warning("AudioSourceRandomClip: no clips to play",
                             source ? " on " + source->gameObject().name() : std::string());
        }
        return nullptr;
    }
    // With three clips the index must be 0, 1 or 2, so this relies on Range leaving out its upper
    // bound. The same clip can come up twice in a row.
    currentClip = nh::Random::Range(0, int(clips.size()));
    return clips[size_t(currentClip)];
}

void AudioSourceRandomClip::PlayRandom() {
    // A null entry in the list also ends here without playing.
    if (auto chosen = Choose()) Play(chosen);
}

void AudioSourceRandomClip::PlayRandomIgnoreVolume() {
    if (auto chosen = Choose()) PlayIgnoreVolume(chosen);
}

void AudioSourceRandomClip::PlayRandom(float fadeDuration) {
    if (auto chosen = Choose()) PlayFade(chosen, fadeDuration);
}

void AudioSourceRandomClip::PlayLoopRandom() { StartLoop(0.0f); }
void AudioSourceRandomClip::PlayLoopRandomFade(float duration) { StartLoop(duration); }

void AudioSourceRandomClip::StopLoopRandom() {
    if (loopCoroutine) nh::Scheduler::Kill(loopCoroutine);
    loopCoroutine = {};
}

// The old loop is killed before the checks, so a start that fails for lack of a source or clips
// still leaves no loop running.
void AudioSourceRandomClip::StartLoop(float fadeDuration) {
    StopLoopRandom();
    nh::AudioSource* source = AudioSource.Get();
    if (!source) {
        nh::Log::Error("AudioSourceRandomClip: no audio source to loop on");
        return;
    }
    if (clips.empty()) {
        Choose(); // logs once
        return;
    }
    loopCoroutine = nh::Scheduler::RunLinked(Loop(fadeDuration), *source);
}

nh::Routine AudioSourceRandomClip::Loop(float fadeDuration) {
    // Linked to the source and killed by this player's destructor, so both outlive every step.
    if (fadeDuration > 0) PlayRandom(fadeDuration);
    // The fade applies to the opening clip only. Without one, the first clip also waits for
    // current sound to end and for one pause.
    for (;;) {
        while (isPlaying()) co_await nh::NextFrame();
        co_await nh::WaitSeconds(LoopPauseTime.RandomValue());
        PlayRandom();
        // Gives up the frame in every round, even if the play did not start because the object is
        // inactive.
        co_await nh::NextFrame();
    }
}
