/*
 * Builds tweens that read and write a source's volume or pitch, or a mixer parameter, through
 * references that do not keep the object alive. A fade may therefore outlast its object: the
 * getter then returns a neutral number and the setter does nothing.
 */
#include "engine/audio/AudioTweens.h"

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/object/Ref.h"

namespace nh {

Tween TweenVolume(AudioSource& source, float end, float duration) {
    Ref<AudioSource> ref(source);
    Tween t = Tween::To([ref] { return ref ? ref->volume : 0.0f; },
                        [ref](float v) {
                            if (AudioSource* s = ref.Get()) s->SetVolume(v);
                        },
                        end, duration);
    t.SetTarget(&source);
    return t;
}

Tween TweenPitch(AudioSource& source, float end, float duration) {
    Ref<AudioSource> ref(source);
    Tween t = Tween::To([ref] { return ref ? ref->pitch : 1.0f; },
                        [ref](float v) {
                            if (AudioSource* s = ref.Get()) s->SetPitch(v);
                        },
                        end, duration);
    t.SetTarget(&source);
    return t;
}

Tween TweenMixerFloat(const std::shared_ptr<AudioMixer>& mixer, std::string parameter, float end, float duration) {
    std::weak_ptr<AudioMixer> weak = mixer;
    // No target is set on this tween, so KillTarget has nothing to match; stopping it early takes
    // the returned Tween.
    return Tween::To(
        [weak, parameter] {
            // Zero is the start value if the mixer is already gone.
            float v = 0;
            if (auto m = weak.lock()) m->GetFloat(parameter, v);
            return v;
        },
        [weak, parameter](float v) {
            if (auto m = weak.lock()) m->SetFloat(parameter, v);
        },
        end, duration);
}

} // namespace nh
