/*
 * Evaluates a float curve through keys sorted by time, and computes smooth tangents on request.
 * The constructor and Smooth sort what they are given; code that edits keys directly must call
 * SortKeys before Evaluate, whose binary search relies on the order.
 */
#include "engine/anim/AnimationCurve.h"

#include <algorithm>

#include "engine/reflect/TypeRegistry.h"

namespace nh {

NH_REGISTER(Keyframe, "Keyframe")
    .Field("time", &Keyframe::time)
    .Field("value", &Keyframe::value)
    .Field("inTangent", &Keyframe::inTangent)
    .Field("outTangent", &Keyframe::outTangent);

NH_REGISTER(AnimationCurve, "AnimationCurve").Field("keys", &AnimationCurve::keys);

AnimationCurve::AnimationCurve(std::vector<Keyframe> keyframes) : keys(std::move(keyframes)) { SortKeys(); }

AnimationCurve AnimationCurve::Smooth(std::initializer_list<std::pair<float, float>> points) {
    AnimationCurve curve;
    for (auto [time, value] : points) curve.keys.push_back({time, value, 0, 0});
    curve.SortKeys();
    curve.SmoothTangents();
    return curve;
}

void AnimationCurve::SortKeys() {
    // Stable, so keys sharing a time keep their given order.
    std::stable_sort(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

void AnimationCurve::SmoothTangents() {
    const size_t n = keys.size();
    if (n < 2) {
        for (Keyframe& k : keys) k.inTangent = k.outTangent = 0;
        return;
    }
    // Keys at the same time count as flat rather than dividing by zero. For (0, 0), (1, 2), (3, 2)
    // the slopes are 2 and 0, and the middle key gets tangent 1.
    auto slope = [&](size_t a, size_t b) {
        const float dt = keys[b].time - keys[a].time;
        return dt > 0 ? (keys[b].value - keys[a].value) / dt : 0.0f;
    };
    for (size_t i = 0; i < n; ++i) {
        float tangent;
        if (i == 0)
            tangent = slope(0, 1);
        else if (i == n - 1)
            tangent = slope(n - 2, n - 1);
        else
            tangent = 0.5f * (slope(i - 1, i) + slope(i, i + 1));
        keys[i].inTangent = keys[i].outTangent = tangent;
    }
}

float AnimationCurve::Evaluate(float time) const {
    if (keys.empty()) return 0;
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // The segment whose end is the first key after `time`.
    auto after =
        std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& a = *(after - 1);
    const Keyframe& b = *after;
    const float dt = b.time - a.time;
    if (dt <= 0) return b.value;
    const float s = (time - a.time) / dt;
    const float s2 = s * s, s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    // Tangents are slopes per unit of time, so they are scaled by dt to suit s in 0..1. Between
    // (0, 0) and (2, 4) with flat tangents, time 0.5 gives s = 0.25, h01 = 0.15625 and a value of
    // 0.625.
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

} // namespace nh
