#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/input/InputTypes.h"

namespace nh {

// Where a frame's input comes from and where rumble and the cursor go. The real device back end
// is plugged in by the app; tests inject events; a recording replays them.
class InputBackend {
public:
    virtual ~InputBackend() = default;
    // Appends the events since the last poll, in the order they happened.
    virtual void Poll(InputFrame& frame) = 0;
    // Motor levels 0..1 of one joystick (0 low frequency, 1 high frequency, 2 and 3 the triggers).
    virtual void SetRumble(int joystickId, const std::array<float, 4>& levels) {}
    virtual void SetCursor(CursorLockMode mode, bool visible) {}
    // The screen size in pixels, for touch positions.
    virtual Vector2 ScreenSize() const { return {1920.f, 1080.f}; }
    virtual const char* Name() const = 0;
};

} // namespace nh
