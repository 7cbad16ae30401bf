#pragma once

#include <cstdint>

namespace nh {

// The current world's clocks. Inside a fixed step, deltaTime and time read the fixed step's values,
// as physics-step code expects.
struct Time {
    static float deltaTime();
    static float unscaledDeltaTime();
    static float time();
    static float unscaledTime();
    static float fixedTime();
    static double realtimeSinceStartup();
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    static float maximumDeltaTime();
    static void SetMaximumDeltaTime(float seconds);
    static float timeScale();
    static void SetTimeScale(float scale); // negative values are rejected
    static uint64_t frameCount();
    static bool inFixedTimeStep();
};

// Frame-rate settings the window back end applies; the headless loop only records them.
struct Application {
    static int targetFrameRate();
    static void SetTargetFrameRate(int framesPerSecond);
    // Asks the app to end the run once the current frame is over, as closing the window does.
    static void Quit();
    static bool quitRequested();
};

// Quality levels are the render system's (RenderSystem::SetQualityLevel). The anti-aliasing sample count
// is kept for settings screens and saves: the renderer draws without multisampling, so it changes no frame.
struct QualitySettings {
    static int vSyncCount();
    static void SetVSyncCount(int count);
    static int antiAliasing(); // samples: 0, 2, 4 or 8
    static void SetAntiAliasing(int samples);
    // The fixed-DPI resolution-scaling factor of high-density screens; kept, the renderer scales by
    // its render scale.
    static float resolutionScalingFixedDPIFactor();
    static void SetResolutionScalingFixedDPIFactor(float factor);
};

} // namespace nh
