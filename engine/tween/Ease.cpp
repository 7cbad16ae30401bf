/*
 * Turns linear progress into eased progress and looks up eases by name. EaseValue settles both
 * ends first and then picks one formula; the power and bounce curves share helpers, where the out
 * and in-out forms are mirrored or half-size copies of a basic one. Nothing here keeps state that
 * changes, so the same input gives the same value whichever way a tween is played.
 */
#include "engine/tween/Ease.h"

#include <cmath>
#include <cstring>

namespace nh {
namespace {

constexpr float Pi = 3.14159265358979f;

float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

float InPow(float t, int p) {
    float r = 1;
    for (int i = 0; i < p; ++i) r *= t;
    return r;
}
float OutPow(float t, int p) { return 1.0f - InPow(1.0f - t, p); }
// Two half-size curves that meet at 0.5. With p = 2, t = 0.25 gives 0.5 * 0.5 / 2 = 0.125 and t =
// 0.75 gives 1 - 0.125 = 0.875.
float InOutPow(float t, int p) { return t < 0.5f ? InPow(2 * t, p) / 2 : 1.0f - InPow(2 - 2 * t, p) / 2; }

} // namespace

float EaseValue(Ease ease, float t, float overshoot, float period) {
    // The ends are returned before any formula because some miss them: InExpo would give 2^-10,
    // about 0.001, at 0. It also keeps t inside the range where the square roots of the Circ
    // curves are defined.
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    const float s = overshoot;
    switch (ease) {
    // Neither of the first two has a formula. The tween manager replaces Unset and calls a custom
    // curve itself before it gets here.
    case Ease::Unset:
    case Ease::Custom:
    case Ease::Linear: return t;
    case Ease::InSine: return 1.0f - std::cos(t * Pi / 2);
    case Ease::OutSine: return std::sin(t * Pi / 2);
    case Ease::InOutSine: return -(std::cos(Pi * t) - 1) / 2;
    case Ease::InQuad: return InPow(t, 2);
    case Ease::OutQuad: return OutPow(t, 2);
    case Ease::InOutQuad: return InOutPow(t, 2);
    case Ease::InCubic: return InPow(t, 3);
    case Ease::OutCubic: return OutPow(t, 3);
    case Ease::InOutCubic: return InOutPow(t, 3);
    case Ease::InQuart: return InPow(t, 4);
    case Ease::OutQuart: return OutPow(t, 4);
    case Ease::InOutQuart: return InOutPow(t, 4);
    case Ease::InQuint: return InPow(t, 5);
    case Ease::OutQuint: return OutPow(t, 5);
    case Ease::InOutQuint: return InOutPow(t, 5);
    case Ease::InExpo: return std::pow(2.0f, 10 * t - 10);
    case Ease::OutExpo: return 1.0f - std::pow(2.0f, -10 * t);
    case Ease::InOutExpo: return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
    case Ease::InCirc: return 1.0f - std::sqrt(1 - t * t);
    case Ease::OutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
    case Ease::InOutCirc:
        return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - (-2 * t + 2) * (-2 * t + 2)) + 1) / 2;
    // Falls below 0 while t is less than s / (s + 1), about 0.63 for the default amount; at t =
    // 0.5 the value is about -0.088.
    case Ease::InBack: return t * t * ((s + 1) * t - s);
    case Ease::OutBack: {
        const float u = t - 1;
        return 1 + u * u * ((s + 1) * u + s);
    }
    case Ease::InOutBack: {
        // Each half is drawn at half height, which would halve the overshoot too. The larger
        // amount makes up for it: with the default 1.70158 both InBack and InOutBack pass the end
        // value by about 0.1.
        const float s2 = s * 1.525f;
        return t < 0.5f ? (4 * t * t * ((s2 + 1) * 2 * t - s2)) / 2
                        : ((2 * t - 2) * (2 * t - 2) * ((s2 + 1) * (2 * t - 2) + s2) + 2) / 2;
    }
    case Ease::InElastic: {
        // The divisor below comes to ten times the period and t is multiplied by ten, so the sine
        // makes one full swing for each `p` of progress: about three and a third swings at 0.3.
        const float p = period > 0 ? period : 0.3f;
        return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * (2 * Pi) / (p / 0.3f * 3.0f));
    }
    case Ease::OutElastic: {
        const float p = period > 0 ? period : 0.3f;
        return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * Pi) / (p / 0.3f * 3.0f)) + 1;
    }
    case Ease::InOutElastic: {
        const float p = period > 0 ? period : 0.45f;
        const float c = (2 * Pi) / (p / 0.45f * 4.5f);
        return t < 0.5f ? -(std::pow(2.0f, 20 * t - 10) * std::sin((20 * t - 11.125f) * c)) / 2
                        : (std::pow(2.0f, -20 * t + 10) * std::sin((20 * t - 11.125f) * c)) / 2 + 1;
    }
    case Ease::InBounce: return 1.0f - OutBounce(1 - t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce: return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
    }
    return t;
}

bool TryParseEase(const char* name, Ease& out) {
    // The order has to match the enumerators of Ease, since the index is cast to the enum:
    // "InQuad" is entry 5 and so is Ease::InQuad. An ease added in only one of the two places
    // would shift the names after it. Custom is left out, so that name is reported as unknown.
    static const char* const names[] = {
        "Unset",        "Linear",    "InSine",     "OutSine",    "InOutSine", "InQuad",    "OutQuad",
        "InOutQuad",    "InCubic",   "OutCubic",   "InOutCubic", "InQuart",   "OutQuart",  "InOutQuart",
        "InQuint",      "OutQuint",  "InOutQuint", "InExpo",     "OutExpo",   "InOutExpo", "InCirc",
        "OutCirc",      "InOutCirc", "InBack",     "OutBack",    "InOutBack", "InElastic", "OutElastic",
        "InOutElastic", "InBounce",  "OutBounce",  "InOutBounce"};
    // The comparison is exact, case included, and the name must not be null. `out` is left as it
    // was when nothing matches.
    for (size_t i = 0; i < sizeof(names) / sizeof(names[0]); ++i)
        if (std::strcmp(names[i], name) == 0) {
            out = static_cast<Ease>(i);
            return true;
        }
    return false;
}

} // namespace nh
