#pragma once

#include <optional>
#include <vector>

#include "engine/object/World.h"

namespace nh {

struct Resolution {
    int width = 0;
    int height = 0;
    double refreshRate = 0; // Hz; 0 when the display does not say
    friend bool operator==(const Resolution&, const Resolution&) = default;
};

// What the display offers and what the game asked of it. The window back end fills `resolutions` and
// `current` from the display and applies each request at its next frame; headless, a request is
// taken as granted at once (there is no display to refuse it), and the list stays empty.
class ScreenSettings final : public WorldService {
public:
    static ScreenSettings& Of(World& world) { return world.Service<ScreenSettings>(); }
    explicit ScreenSettings(World&) {}

    std::vector<Resolution> resolutions; // the display's modes, smallest first
    Resolution current{1280, 720, 0};
    bool fullScreen = false;
    bool windowAttached = false; // set by the window back end

    struct Request {
        Resolution resolution;
        bool fullScreen = false;
    };
    void RequestResolution(Resolution resolution, bool fullScreen);
    // The request the window has not applied yet (taken by the window back end).
    std::optional<Request> TakeRequest();

private:
    std::optional<Request> pending_;
};

// The current world's screen, in the shape game code expects.
struct Screen {
    static const std::vector<Resolution>& resolutions();
    static Resolution currentResolution();
    static bool fullScreen();
    static void SetResolution(int width, int height, bool fullScreen, double refreshRate = 0);
};

} // namespace nh
