#pragma once

namespace nh {

// How a compressor shapes levels. Levels are in dB relative to full scale (a full-scale sine's RMS is
// about -3 dB).
struct CompressorSettings {
    float thresholdDb = -18.0f; // where compression begins (the middle of the knee)
    float ratio = 4.0f;         // above the threshold the output rises 1 dB per `ratio` dB of input
    float kneeDb = 6.0f;        // width of the soft bend around the threshold; 0 is a hard knee
    float attackSeconds = 0.01f;
    float releaseSeconds = 0.25f;
    float makeupDb = 0.0f; // gain added after compression, only as far as `amount` blends it in
};

// A feed-forward dynamics compressor. The detector follows the input level and works out how far the
// static curve turns it down; the reduction moves toward that with the attack time when it must
// deepen and with the release time when it may ease. `amount` (0..1) blends the compressed gain with
// the untouched signal: 0 bypasses the compressor altogether.
//
// Rules callers rely on:
// - Below the knee nothing is reduced, and the gain never exceeds the makeup gain.
// - Step and Process share one detector: the control-rate and the sample-rate uses give the same
//   curve and timing.
class DynamicsCompressor {
public:
    CompressorSettings settings;
    float amount = 0.0f;

    // The reduction (dB, 0 or less) the static curve asks for at a steady input level.
    float CurveDb(float inputDb) const;
    // Advances the detector by `seconds` with the input at `inputDb`; returns the linear gain to apply.
    float Step(float inputDb, float seconds);
    // Compresses interleaved samples in place, each frame's level taken from its loudest channel.
    void Process(float* samples, int frames, int channels, int sampleRate);
    // The present reduction, before the blend and the makeup gain (dB, 0 or less).
    float reductionDb() const { return reductionDb_; }
    // The linear gain at the present reduction, blend and makeup.
    float gain() const;
    void Reset() { reductionDb_ = 0.0f; }

private:
    float reductionDb_ = 0.0f;
};

} // namespace nh
