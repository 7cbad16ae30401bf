#pragma once

#include <memory>
#include <string>

#include "engine/time/FramePacer.h"

namespace nh {

class World;
class InputBackend;
class RenderWindow;
class DevOverlay;

// The game's window: the OpenGL renderer of the world, SDL input, F12 screenshots and the developer
// overlay (F1). Outlives the world it draws (the renderer lives in the world).
class AppWindow {
public:
    // Null with `error` when there is no display or no usable OpenGL.
    static std::unique_ptr<AppWindow> Open(std::string& error);
    ~AppWindow();

    // Puts the OpenGL renderer into `world`; false with `error` when its shaders can't be built.
    bool Attach(World& world, std::string& error);
    // SDL input for the window; the back end's window events come back here.
    std::unique_ptr<InputBackend> CreateInputBackend(const std::string& mappingFile);

    bool quitRequested() const { return quit_; }
    // Shows an error over whatever the window draws, until the game ends.
    void ShowError(const std::string& text);
    // F12 was pressed since the last call.
    bool TakeScreenshotRequest();
    // Applies the world's vertical sync setting and waits out the rest of a frame for its target
    // frame rate, when vertical sync is off or the display does not give it (see FramePacer).
    void Pace(World& world, double frameStartSeconds);
    // Frames a second over the last second or so.
    double measuredFrameRate() const { return pacer_.measuredFrameRate(); }

private:
    AppWindow() = default;
    std::unique_ptr<RenderWindow> window_;
    std::unique_ptr<DevOverlay> overlay_;
    World* world_ = nullptr;
    bool quit_ = false;
    bool screenshot_ = false;
    int vSync_ = -1;
    FramePacer pacer_;
    bool reportedNoSync_ = false;
};

} // namespace nh
