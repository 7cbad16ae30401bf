#pragma once

// For app/ and tests: an SDL2 window with an OpenGL 3.3 core context.

#include <memory>
#include <string>
#include <vector>

#include "engine/render/Screen.h"

struct SDL_Window;

namespace nh {

class GlRenderBackend;

class RenderWindow {
public:
    struct Options {
        std::string title;
        int width = 1280;
        int height = 720;
        bool hidden = false; // tests draw without showing anything
        int vSyncCount = 1;  // 0 off, 1 every refresh (adaptive when the driver offers it)
    };
    // Null with `error` when there is no display or no OpenGL 3.3 core context.
    static std::unique_ptr<RenderWindow> Open(const Options& options, std::string& error);
    // Whether SDL can reach a display (checked without opening a window).
    static bool DisplayAvailable();
    ~RenderWindow();
    RenderWindow(const RenderWindow&) = delete;
    RenderWindow& operator=(const RenderWindow&) = delete;

    SDL_Window* sdlWindow() const { return window_; }
    void* glContext() const { return context_; }
    void DrawableSize(int& width, int& height) const;
    void SetVSync(int count);
    // Of the display the window is on; 0 when it does not say.
    double refreshRate() const;
    // The modes of the window's display, smallest first, without repeats; empty when it lists none.
    std::vector<Resolution> DisplayModes() const;
    // The window's size in screen coordinates and whether it covers the display.
    Resolution WindowMode(bool& fullScreen) const;
    // Resizes the window (full screen: switches the display to that mode, or covers the desktop when no
    // mode matches); false with the display's message when it refuses.
    bool SetMode(const Resolution& resolution, bool fullScreen, std::string& error);
    void Present();
    // A back end drawing into this window (the window must outlive it).
    std::unique_ptr<GlRenderBackend> CreateBackend(std::string& error);

private:
    RenderWindow() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
};

} // namespace nh
