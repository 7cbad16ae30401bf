#pragma once

#include "engine/object/Component.h"

namespace nh {

// Muffles the sources on its object: a one-pole low-pass at `cutoffFrequency` (Hz) on everything they
// play, on top of any cut-off of their mixer group (the lower one wins). Only while it is enabled.
class AudioLowPassFilter : public Component {
public:
    static constexpr float MinHz = 10.0f;
    static constexpr float MaxHz = 22000.0f; // at or above: no filtering

    // Read clamped to MinHz..MaxHz; a value that is not a number reads as MaxHz.
    float cutoffFrequency = 5000.0f;

    void SetCutoffFrequency(float hz);
    float EffectiveCutoff() const;
};

// The filter model both back ends share: a one-pole low-pass of cut-off `cutoffHz` passes a tone of
// `hz` at 1 / sqrt(1 + (hz / cutoff)^2) of its level. A cut-off of MaxHz or more passes everything.
float LowPassResponse(float cutoffHz, float hz);
// The high-frequency gain of that filter read at the effects extension's 5 kHz reference.
float LowPassGainHF(float cutoffHz);

} // namespace nh
