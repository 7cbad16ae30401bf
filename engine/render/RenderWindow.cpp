/*
 * Opens an SDL window with an OpenGL context, and reads and changes its size, display mode and
 * vertical sync. Open first makes sure that a usable display exists, then starts SDL's video
 * subsystem, creates the window and its context, and makes that context current. CreateBackend
 * then ties a render back end to the window through two callbacks, one to present and one to ask
 * for the size in pixels.
 */
#include "engine/render/RenderWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/render/GlRenderBackend.h"

namespace nh {

namespace {

// SDL falls back to its offscreen driver when there is no display at all; that is no window to play
// in, so it counts only when asked for by name.
bool ChosenDriverIsReal() {
    // Null until the video subsystem is started, so callers initialise it before they ask.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return false;
    if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0) return true;
    // The variable must match the driver's name exactly: "offscreen" accepts the offscreen driver,
    // while a list such as "x11,offscreen" does not.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    return asked && std::strcmp(asked, driver) == 0;
}

// Tests only that a variable is set, not that it works; one set to an empty string counts too.
bool DisplayNamed() {
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("SDL_VIDEODRIVER");
}

} // namespace

bool RenderWindow::DisplayAvailable() {
    if (!DisplayNamed()) return false;
    // With video already running, the current driver gives the answer and nothing is started or
    // stopped.
    if (SDL_WasInit(SDL_INIT_VIDEO)) return ChosenDriverIsReal();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const bool any = ChosenDriverIsReal() && SDL_GetNumVideoDisplays() > 0;
    // SDL counts subsystem starts, so this balances the one above and leaves SDL as it was found.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return any;
}

std::unique_ptr<RenderWindow> RenderWindow::Open(const Options& options, std::string& error) {
    // Without a display named, SDL is not even asked: its probing of absent systems costs time.
    if (!DisplayNamed()) {
        error = "No display for a window (DISPLAY and WAYLAND_DISPLAY are unset)";
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("No display for a window: ") + SDL_GetError();
        return nullptr;
    }
    if (!ChosenDriverIsReal()) {
        // The message is built before the quit, because afterwards there is no current driver to
        // name.
        error = std::string("No display for a window (only SDL's ") + SDL_GetCurrentVideoDriver() + " driver)";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // SDL reads these attributes when it creates the window and context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    std::unique_ptr<RenderWindow> window(new RenderWindow());
    window->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       options.width, options.height, flags);
    if (!window->window_) {
        error = std::string("The window couldn't be opened: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    window->context_ = SDL_GL_CreateContext(window->window_);
    if (!window->context_) {
        error = std::string("No OpenGL 3.3 core context: ") + SDL_GetError();
        return nullptr; // the destructor closes the window
    }
    // The swap interval belongs to the current context, so this has to come before SetVSync.
    SDL_GL_MakeCurrent(window->window_, window->context_);
    window->SetVSync(options.vSyncCount);
    return window;
}

// Tears down in reverse order of creation: the context needs its window, and both need the video
// subsystem. `context_` is null when Open failed to create one.
RenderWindow::~RenderWindow() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// In pixels, which can exceed the window's size on a high-DPI display: 1280x720 at double scale
// gives 2560x1440.
void RenderWindow::DrawableSize(int& width, int& height) const { SDL_GL_GetDrawableSize(window_, &width, &height); }

// An interval of -1 asks for adaptive sync, which swaps a late frame at once; drivers without it
// refuse, and plain sync is used. Counts above 1 act like 1.
void RenderWindow::SetVSync(int count) {
    if (count <= 0) {
        SDL_GL_SetSwapInterval(0);
    } else if (SDL_GL_SetSwapInterval(-1) != 0) {
        SDL_GL_SetSwapInterval(1);
    }
}

double RenderWindow::refreshRate() const {
    SDL_DisplayMode mode{};
    if (SDL_GetWindowDisplayMode(window_, &mode) != 0) return 0;
    return mode.refresh_rate > 0 ? mode.refresh_rate : 0;
}

std::vector<Resolution> RenderWindow::DisplayModes() const {
    std::vector<Resolution> modes;
    const int display = SDL_GetWindowDisplayIndex(window_);
    // An unknown display counts as having no modes, so the result is empty.
    const int count = display < 0 ? 0 : SDL_GetNumDisplayModes(display);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(display, i, &mode) != 0) continue;
        Resolution r{mode.w, mode.h, double(mode.refresh_rate)};
        // SDL can list the same size and rate several times, once per pixel format, so modes that
        // compare equal are kept once.
        if (std::find(modes.begin(), modes.end(), r) == modes.end()) modes.push_back(r);
    }
    // SDL lists the largest first.
    std::sort(modes.begin(), modes.end(), [](const Resolution& a, const Resolution& b) {
        // Orders by width, then height, then rate: 1280x720 at 60, 1280x720 at 144, 1920x1080 at
        // 60.
        if (a.width != b.width) return a.width < b.width;
        if (a.height != b.height) return a.height < b.height;
        return a.refreshRate < b.refreshRate;
    });
    return modes;
}

Resolution RenderWindow::WindowMode(bool& fullScreen) const {
    Resolution r;
    SDL_GetWindowSize(window_, &r.width, &r.height);
    r.refreshRate = refreshRate();
    // SDL's desktop full screen flag includes this bit, so both kinds of full screen count.
    fullScreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    return r;
}

bool RenderWindow::SetMode(const Resolution& resolution, bool fullScreen, std::string& error) {
    if (resolution.width <= 0 || resolution.height <= 0) {
        error = "no size given";
        return false;
    }
    if (!fullScreen) {
        // Full screen is left first, so that the new size applies to an ordinary window.
        if (SDL_SetWindowFullscreen(window_, 0) != 0) {
            error = SDL_GetError();
            return false;
        }
        SDL_SetWindowSize(window_, resolution.width, resolution.height);
        return true;
    }
    SDL_DisplayMode wanted{};
    wanted.w = resolution.width;
    wanted.h = resolution.height;
    // The rate is cut to a whole number: 59.94 asks for 59.
    wanted.refresh_rate = int(resolution.refreshRate);
    SDL_DisplayMode closest{};
    const int display = SDL_GetWindowDisplayIndex(window_);
    // SDL may offer a larger mode than the one wanted, so the size must match exactly; the rate
    // may differ. If 1000x700 yields 1024x768, the mode is rejected and the window covers the
    // desktop instead.
    const bool hasMode = display >= 0 && SDL_GetClosestDisplayMode(display, &wanted, &closest) != nullptr &&
                         closest.w == wanted.w && closest.h == wanted.h;
    // Set before the switch below, which uses this mode for real full screen.
    if (hasMode) SDL_SetWindowDisplayMode(window_, &closest);
    if (SDL_SetWindowFullscreen(window_, hasMode ? SDL_WINDOW_FULLSCREEN : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        error = SDL_GetError();
        return false;
    }
    return true;
}

void RenderWindow::Present() { SDL_GL_SwapWindow(window_); }

// Both callbacks capture this window's raw pointer and query it when called, so a resize is seen
// without creating a new back end.
std::unique_ptr<GlRenderBackend> RenderWindow::CreateBackend(std::string& error) {
    return GlRenderBackend::Create([this] { Present(); }, [this](int& w, int& h) { DrawableSize(w, h); }, error);
}

} // namespace nh
