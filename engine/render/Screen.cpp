/*
 * Carries resolution calls from game code to the current world's ScreenSettings, which applies a
 * request at once without a window or holds it until the window takes it.
 */
#include "engine/render/Screen.h"

namespace nh {

void ScreenSettings::RequestResolution(Resolution resolution, bool full) {
    if (!windowAttached) {
        current = resolution;
        fullScreen = full;
        return;
    }
    // Overwrites a request not yet taken, so the latest one wins.
    pending_ = Request{resolution, full};
}

// The exchange empties the slot, so each request is handed out once.
std::optional<ScreenSettings::Request> ScreenSettings::TakeRequest() { return std::exchange(pending_, std::nullopt); }

const std::vector<Resolution>& Screen::resolutions() { return ScreenSettings::Of(World::Current()).resolutions; }
Resolution Screen::currentResolution() { return ScreenSettings::Of(World::Current()).current; }
bool Screen::fullScreen() { return ScreenSettings::Of(World::Current()).fullScreen; }
void Screen::SetResolution(int width, int height, bool full, double refreshRate) {
    ScreenSettings::Of(World::Current()).RequestResolution({width, height, refreshRate}, full);
}

} // namespace nh
