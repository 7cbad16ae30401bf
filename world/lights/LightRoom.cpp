#include "world/lights/LightRoom.h"

#include "core/platform/DynamicResolution.h"
#include "core/platform/PlatformSceneController.h"

void LightRoom::ActivateLightRoom() {
    DynamicResolution* scaler = resolution.Get();
    if (!scaler) return;
    // A low-resolution room outside performance mode leaves the resolution alone.
    float scale;
    if (LowRezRoom) {
        if (!PlatformSceneController::PerformanceMode) return;
        scale = 0.5f;
    } else {
        scale = 1.0f;
    }
    if (scaler->CurrentResolution() == scale) return;
    scaler->ChangeResolution(scale);
    scaler->returnResolution = scale;
}
