/*
 * Chains random pitch tweens on the audio source of the same object. Enabling finds the source and
 * starts the first tween, each completion starts the next, and disabling kills the current one.
 */
#include "core/audio/AudioPitchShifter.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioTweens.h"
#include "engine/reflect/TypeRegistry.h"

NH_REGISTER(AudioPitchShifter, "AudioPitchShifter")
    .Field("pitchRange", &AudioPitchShifter::pitchRange)
    .Field("speedRange", &AudioPitchShifter::speedRange);

void AudioPitchShifter::OnEnable() {
    audioSource = GetComponent<nh::AudioSource>();
    Next();
}

void AudioPitchShifter::OnDisable() { pitchShiftTween.Kill(); }

void AudioPitchShifter::Next() {
    nh::AudioSource* source = audioSource.Get();
    if (!source) return;
    nh::Ref<AudioPitchShifter> self(this);
    pitchShiftTween =
        nh::TweenPitch(*source, pitchRange.RandomValue(), speedRange.RandomValue()).SetUpdate(true).OnComplete([self] {
            // The component may be gone or disabled when the tween completes, so the callback
            // checks both before continuing the chain.
            if (AudioPitchShifter* s = self.Get(); s && s->isActiveAndEnabled()) s->Next();
        });
}
