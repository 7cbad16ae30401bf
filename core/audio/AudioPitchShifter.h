#pragma once

#include "core/util/MinMaxPair.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/tween/Tween.h"

namespace nh {
class AudioSource;
}

// Lets its source's pitch wander: one pitch tween after another, each to a random pitch over a random
// time, on real time so it goes on while the game is paused.
class AudioPitchShifter : public nh::Component {
public:
    MinMaxPair pitchRange{1.0f, 1.0f};
    MinMaxPair speedRange{1.0f, 1.0f};
    nh::Ref<nh::AudioSource> audioSource;
    nh::Tween pitchShiftTween;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Next();
};
