/*
 * Turns the loudness of a playing clip into a rumble level, once per update. Awake finds the
 * source, Start copies its samples, and Update reads the one at the playback position and sends it
 * to the shared manager.
 */
#include "core/haptics/VibrationAudio.h"

#include <algorithm>
#include <cmath>

#include "core/haptics/VibrationManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/reflect/TypeRegistry.h"

NH_REGISTER(VibrationAudio, "VibrationAudio")
    .Field("Enabled", &VibrationAudio::Enabled)
    .Op("SetVibration", &VibrationAudio::SetVibration);

void VibrationAudio::Awake() { source = GetComponent<nh::AudioSource>(); }

void VibrationAudio::Start() { SetupVibrationSamples(); }

// Clears first, so a missing source or clip leaves an empty list, which reads as level 0. The
// samples are a copy: after the source's clip changes, this must run again.
void VibrationAudio::SetupVibrationSamples() {
    samples.clear();
    channels_ = 1;
    nh::AudioSource* s = source.Get();
    if (!s || !s->clip) return;
    channels_ = std::max(1, s->clip->channels());
    samples = s->clip->data();
}

float VibrationAudio::GetCurrentSampleLevel() const {
    if (samples.empty()) return 0.0f;
    nh::AudioSource* s = source.Get();
    if (!s) return 0.0f;
    // The data is interleaved: a position in frames is that many frames of all channels in.
    const long long index = static_cast<long long>(s->timeSamples()) * channels_;
    // In a stereo clip, frame 100 reads samples[200], the first channel's value.
    if (index < 0 || index >= static_cast<long long>(samples.size())) return 0.0f;
    return std::fabs(samples[static_cast<size_t>(index)]);
}

void VibrationAudio::Update() {
    nh::AudioSource* s = source.Get();
    VibrationManager* manager = VibrationManager::instance.Get();
    if (!manager) return;
    if (Enabled && s && s->isPlaying() && s->volume > 0.0f) {
        WasVibrating = true;
        // A sample of -0.5 at volume 0.5 gives 0.5 * 0.5 * 0.2 = 0.05.
        manager->VibrateConstant(std::clamp(GetCurrentSampleLevel(), 0.0f, 1.0f) * s->volume * 0.2f);
    } else {
        DisableVibrationCheck();
    }
}

void VibrationAudio::DisableVibrationCheck() {
    // Stops the motors once when the sound ends; without the flag, a silent source would cancel
    // other callers' rumble every frame.
    if (!WasVibrating) return;
    if (VibrationManager* manager = VibrationManager::instance.Get()) manager->StopVibration();
    WasVibrating = false;
}
