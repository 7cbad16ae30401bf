#pragma once

#include <cstdint>

namespace nh {

// The frame loop's clocks. Scaled time stands still at time scale 0; unscaled and real time do not.
struct Clocks {
    double time = 0;         // scaled seconds of the frames so far
    double unscaledTime = 0; // unscaled seconds of the frames so far
    double fixedTime = 0;    // scaled seconds of the fixed steps so far
    double realtime = 0;     // real seconds since start-up, from the injectable real clock
    float deltaTime = 0;     // scaled, capped at maximumDeltaTime
    float unscaledDeltaTime = 0;
    float fixedDeltaTime = 0.035f;
    float maximumDeltaTime = 0.1f;
    float timeScale = 1;
    uint64_t frameCount = 0;
    uint64_t fixedStepCount = 0;
    bool inFixedTimeStep = false;
};

} // namespace nh
