/*
 * Holds a float interval that can limit a value or supply a random one.
 */
#pragma once

#include "engine/base/Random.h"

// A float range, both ends included.
struct MinMaxPair {
    float Min = 0.0f;
    float Max = 0.0f;

    float Clamp(float value) const {
        // Min is tested first and wins.
        if (value < Min) return Min;
        if (value > Max) return Max;
        return value;
    }
    float RandomValue() const { return nh::Random::Range(Min, Max); }
};
