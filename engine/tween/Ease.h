#pragma once

#include <functional>

namespace nh {

// The standard easing curves. A tween that sets none uses Tweens::defaultEase, which starts as OutQuad
// (fast start, gentle stop: what most scene motion wants).
enum class Ease {
    Unset,
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
    Custom,
};

// A custom curve: position 0..1 in, eased value out (0 at 0 and 1 at 1 for a curve that lands).
using EaseCurve = std::function<float(float)>;

// Eased value of t in 0..1. Every curve gives exactly 0 at 0 and 1 at 1; Back and Elastic overshoot
// in between. `overshoot` is the Back amount; `period` of 0 picks the usual elastic period.
float EaseValue(Ease ease, float t, float overshoot = 1.70158f, float period = 0.0f);

// The ease names used in data files ("Linear", "OutQuad", ...); false for an unknown name.
bool TryParseEase(const char* name, Ease& out);

} // namespace nh
