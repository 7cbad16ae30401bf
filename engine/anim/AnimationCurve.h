#pragma once

#include <initializer_list>
#include <vector>

namespace nh {

// One key of a curve: its value at `time` and the slopes on its two sides.
struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;  // slope arriving at the key
    float outTangent = 0; // slope leaving the key
};

// A float curve over time: cubic Hermite segments between keys, held flat before the first key and
// after the last. Keys are kept sorted by time.
class AnimationCurve {
public:
    std::vector<Keyframe> keys;

    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keyframes);

    // Keys through the given (time, value) points with smooth (auto) tangents: see SmoothTangents.
    static AnimationCurve Smooth(std::initializer_list<std::pair<float, float>> points);

    float Evaluate(float time) const;
    // Time of the last key; 0 without keys.
    float lastKeyTime() const { return keys.empty() ? 0.0f : keys.back().time; }
    int length() const { return static_cast<int>(keys.size()); }

    // Auto tangents: an inner key takes the mean of the slopes to its two neighbours (both sides
    // alike, so the curve has no kink there); an end key takes the slope to its one neighbour.
    void SmoothTangents();
    // Sorts the keys by time (scene data may list them in any order).
    void SortKeys();
};

} // namespace nh
