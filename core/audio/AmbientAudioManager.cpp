/*
 * Keeps one ambient track current and fades between tracks. Start records each track's volume,
 * Play looks that level up and fades the new track towards it, and Stop fades out whatever was
 * current. Start must run before Play, since a track without a recorded level is ignored.
 */
#include "core/audio/AmbientAudioManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioTweens.h"
#include "engine/reflect/TypeRegistry.h"

NH_REGISTER(AmbientAudioManager, "AmbientAudioManager")
    .Field("audioTracks", &AmbientAudioManager::audioTracks)
    .Field("transitionTime", &AmbientAudioManager::transitionTime)
    .Op("Play", &AmbientAudioManager::Play)
    .Op("Stop", &AmbientAudioManager::Stop)
    .Op("TransitionTimeSet", &AmbientAudioManager::TransitionTimeSet);

void AmbientAudioManager::Start() {
    maxVolumeLevels.clear();
    // Levels are taken before any fade, because a faded-out track's volume would read as 0 later.
    for (const auto& track : audioTracks)
        if (nh::AudioSource* source = track.Get()) maxVolumeLevels.emplace_back(source, source->volume);
}

const float* AmbientAudioManager::FullLevel(const nh::AudioSource* source) const {
    for (const auto& [track, level] : maxVolumeLevels)
        if (track.Get() == source) return &level;
    return nullptr;
}

void AmbientAudioManager::Play(nh::AudioSource* newAudio) {
    if (!newAudio || currentlyPlaying.Get() == newAudio) return;
    const float* full = FullLevel(newAudio);
    if (!full) return;
    const float level = *full;
    // Must come before currentlyPlaying changes, or the new track would be faded out instead of
    // the old one.
    Stop(transitionTime);
    // Ends a fade-out still running on a track that is called back, which would otherwise compete
    // with the fade-in.
    nh::Tweens::KillTarget(*newAudio);
    currentlyPlaying = newAudio;
    newAudio->Play();
    nh::TweenVolume(*newAudio, level, transitionTime);
}

void AmbientAudioManager::Stop(float fadeTime) {
    nh::AudioSource* current = currentlyPlaying.Get();
    if (!current) return;
    nh::Tweens::KillTarget(*current);
    if (fadeTime > 0)
        nh::TweenVolume(*current, 0.0f, fadeTime);
    else
        current->Stop();
    currentlyPlaying = nullptr;
}
