#pragma once

#include <vector>

#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace nh {
class AudioSource;
}

// Shakes the controller in time with its source's sound: the sample under the playback position,
// times the volume, scaled down to at most 0.2.
class VibrationAudio : public nh::Component {
public:
    nh::Ref<nh::AudioSource> source;
    std::vector<float> samples;
    bool WasVibrating = false;
    bool Enabled = true;

    void SetVibration(bool enabled) { Enabled = enabled; }
    void SetupVibrationSamples();
    // |sample| at the playback position, or 0 outside the clip.
    float GetCurrentSampleLevel() const;
    void DisableVibrationCheck();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    int channels_ = 1;
};
