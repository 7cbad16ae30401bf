#pragma once

#include <memory>
#include <string>

#include "engine/tween/Tween.h"

namespace nh {

class AudioSource;
class AudioMixer;

// Shortcuts: each targets the source (Tweens::KillTarget(source) stops its fades).
Tween TweenVolume(AudioSource& source, float end, float duration);
Tween TweenPitch(AudioSource& source, float end, float duration);
// An exposed mixer parameter (dB for volumes); writes nothing once the mixer is gone.
Tween TweenMixerFloat(const std::shared_ptr<AudioMixer>& mixer, std::string parameter, float end, float duration);

} // namespace nh
