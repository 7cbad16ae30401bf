/*
 * Gives static access to the clocks and frame settings of the current world. Nothing is cached:
 * each call looks the world up again, so the values follow a change of world. Reads of the time
 * and the frame step choose between the fixed and the frame clock by the world's fixed-step flag,
 * and the two setters for step lengths log a bad value and keep the old one.
 */
#include "engine/time/Time.h"

#include <string>

#include "engine/base/Format.h"
#include "engine/base/Log.h"
#include "engine/object/World.h"

namespace nh {

namespace {
Clocks& C() { return World::Current().clocks(); }
} // namespace

float Time::deltaTime() { return C().inFixedTimeStep ? C().fixedDeltaTime : C().deltaTime; }
float Time::unscaledDeltaTime() { return C().unscaledDeltaTime; }
// The clock is narrowed to float only on the way out. Between 65536 and 131072 seconds a float
// moves in steps of 1/128 second, so long spans are better measured with realtimeSinceStartup,
// which stays a double.
float Time::time() { return static_cast<float>(C().inFixedTimeStep ? C().fixedTime : C().time); }
float Time::unscaledTime() { return static_cast<float>(C().unscaledTime); }
float Time::fixedTime() { return static_cast<float>(C().fixedTime); }
double Time::realtimeSinceStartup() { return C().realtime; }
float Time::fixedDeltaTime() { return C().fixedDeltaTime; }
float Time::maximumDeltaTime() { return C().maximumDeltaTime; }
float Time::timeScale() { return C().timeScale; }
uint64_t Time::frameCount() { return C().frameCount; }
bool Time::inFixedTimeStep() { return C().inFixedTimeStep; }
// Goes through the world's own setter instead of writing the clock field, as the step setters
// below do.
void Time::SetTimeScale(float scale) { World::Current().SetTimeScale(scale); }

void Time::SetFixedDeltaTime(float seconds) {
    // Written as a negated comparison so that NaN is refused too: `seconds <= 0` would be false
    // for NaN and let it through.
    if (!(seconds > 0)) {
        Log::Error("The fixed time step must be positive; got " + Str(seconds));
        return;
    }
    C().fixedDeltaTime = seconds;
}

void Time::SetMaximumDeltaTime(float seconds) {
    if (!(seconds > 0)) {
        Log::Error("The largest frame step must be positive; got " + Str(seconds));
        return;
    }
    C().maximumDeltaTime = seconds;
}

int Application::targetFrameRate() { return World::Current().targetFrameRate; }
void Application::SetTargetFrameRate(int framesPerSecond) { World::Current().targetFrameRate = framesPerSecond; }
// Only raises a flag and returns, so the code after the call still runs.
void Application::Quit() { World::Current().quitRequested = true; }
bool Application::quitRequested() { return World::Current().quitRequested; }
int QualitySettings::vSyncCount() { return World::Current().vSyncCount; }
void QualitySettings::SetVSyncCount(int count) { World::Current().vSyncCount = count; }
int QualitySettings::antiAliasing() { return World::Current().antiAliasing; }
void QualitySettings::SetAntiAliasing(int samples) { World::Current().antiAliasing = samples; }
float QualitySettings::resolutionScalingFixedDPIFactor() { return World::Current().resolutionScalingFixedDPIFactor; }
void QualitySettings::SetResolutionScalingFixedDPIFactor(float factor) {
    World::Current().resolutionScalingFixedDPIFactor = factor;
}

} // namespace nh
