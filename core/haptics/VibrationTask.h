#pragma once

#include "engine/graph/Task.h"

namespace nh {
class Component;
}

// A rumble pulse from a graph; succeeds at once, and rumbles nothing without a manager.
class VibrationTask : public nh::ActionTask {
public:
    nh::Param<float> value{0.0f};
    nh::Param<float> duration{0.0f};

protected:
    void OnExecute() override;
};

// Audio-driven haptics from a graph: not on this platform; succeeds at once.
class PlayAudioHaptic : public nh::ActionTask {
public:
    nh::Param<nh::Ref<nh::Component>> AudioSource;

protected:
    void OnExecute() override;
};
