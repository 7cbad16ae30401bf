#pragma once

#include "engine/tween/Tween.h"

namespace nh {

class Animator;

// Fades a layer's weight (the base layer's stays 1). Targets the animator, so
// Tweens::KillTarget(animator) stops it and it ends quietly when the animator is destroyed.
Tween TweenLayerWeight(Animator& animator, int layer, float end, float duration);

} // namespace nh
