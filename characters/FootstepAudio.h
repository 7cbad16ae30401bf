#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/audio/AudioSourceVariable.h"
#include "engine/audio/AudioClip.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace Humanoid {

class Motor2d;

// The seconds between two footsteps at a forward blend: a walk below 0.7, a run from there on.
float FootstepInterval(float forward, float walkRate, float runRate);

// Footsteps of a walking character that follow the surface under it: each ground tag plays its own
// clips, in turn, at a rate set by the motor's forward blend.
//
// A character with no record for cement (the surface it starts on) is silent until it steps on a
// surface that has one, rather than faulting on its first step.
class FootstepAudio : public nh::Component {
public:
    enum class GroundType { Carpet = 0, Cement = 1, Wood = 2, Tile = 3, Stairs = 4, Grass = 5, Dirt = 6 };

    struct StepCycleData {
        GroundType Ground = GroundType::Carpet;
        float Volume = 1;      // scene data the steps do not read
        float AlertRadius = 0; // scene data the steps do not read
        std::vector<std::shared_ptr<nh::AudioClip>> CycleAudio{nullptr, nullptr};
        int nextClip = 0;
    };

    AudioSourceVariable Audio;
    std::vector<StepCycleData> StepCyclesData{StepCycleData{}};
    float walkRate = 1;
    float runRate = 1;
    bool Vibration = false;

    const StepCycleData* currentRecord() const { return current_; }
    float stepInterval() const { return interval_; }
    float timer() const { return timer_; }
    // One frame of stepping (the per-frame loop calls it).
    void Step();

protected:
    void Start() override;

private:
    std::map<std::string, StepCycleData*> StepCycles;
    StepCycleData* current_ = nullptr;
    nh::Ref<Motor2d> motor_;
    float interval_ = 0;
    float timer_ = 0;
};

} // namespace Humanoid
