/*
 * Joins the render window, the developer overlay and SDL input to one world. Open makes the window
 * and overlay, Attach hands the renderer to the world, and the input back end's event hook then
 * feeds quit, pause, resize and screenshot requests back into this object. Pace closes each frame
 * by applying display changes and sleeping for the time left. The renderer and the hook both hold
 * a pointer to this object, so it has to outlive them.
 */
#include "app/Window.h"

#include <SDL.h>

#include <chrono>
#include <thread>

#include "app/DevOverlay.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/input/SdlInputBackend.h"
#include "engine/object/ApplicationPause.h"
#include "engine/object/World.h"
#include "engine/render/GlRenderBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderWindow.h"
#include "engine/render/Screen.h"

namespace nh {

std::unique_ptr<AppWindow> AppWindow::Open(std::string& error) {
    RenderWindow::Options options;
    options.title = "nighthouse";
    auto window = RenderWindow::Open(options, error);
    if (!window) return nullptr;
    // The constructor is private, which std::make_unique could not reach.
    std::unique_ptr<AppWindow> app(new AppWindow());
    app->window_ = std::move(window);
    app->overlay_ = std::make_unique<DevOverlay>(app->window_->sdlWindow(), app->window_->glContext());
    return app;
}

AppWindow::~AppWindow() {
    // The overlay's GL objects go while the context still exists.
    overlay_.reset();
    // Goes last, since the overlay was built on this window's GL context.
    window_.reset();
}

// The back end is made before anything else is touched, so a failure leaves the world and world_
// as they were.
bool AppWindow::Attach(World& world, std::string& error) {
    auto backend = window_->CreateBackend(error);
    if (!backend) return false;
    backend->afterOverlay = [this] { overlay_->Draw(); };
    world_ = &world;
    RenderSystem& render = world.Service<RenderSystem>();
    int w = 0, h = 0;
    window_->DrawableSize(w, h);
    render.SetScreenSize(w, h);
    render.SetBackend(std::move(backend));
    ScreenSettings& screen = ScreenSettings::Of(world);
    screen.resolutions = window_->DisplayModes();
    screen.current = window_->WindowMode(screen.fullScreen);
    screen.windowAttached = true;
    return true;
}

std::unique_ptr<InputBackend> AppWindow::CreateInputBackend(const std::string& mappingFile) {
    auto backend = SdlInputBackend::CreateOrFallback(window_->sdlWindow(), mappingFile);
    // Only the SDL back end has an event hook. With a fallback of another type none of the events
    // below arrive, so quitRequested and TakeScreenshotRequest stay false.
    if (auto* sdl = dynamic_cast<SdlInputBackend*>(backend.get())) {
        sdl->SetEventHook([this](const SDL_Event& event) {
            overlay_->ProcessEvent(event);
            // Never cleared, so the frame loop may look at it whenever it likes.
            if (event.type == SDL_QUIT) quit_ = true;
            // A phone sending the game to the background, or the window minimised: the system may end
            // the program from there without a quit.
            if (world_ && (event.type == SDL_APP_WILLENTERBACKGROUND ||
                           (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_MINIMIZED)))
                SendApplicationPause(*world_, true);
            if (world_ && (event.type == SDL_APP_DIDENTERFOREGROUND ||
                           (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_RESTORED)))
                SendApplicationPause(*world_, false);
            // Key repeats are ignored, so holding F12 down asks for one picture and not a stream
            // of them.
            if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F12 && !event.key.repeat) screenshot_ = true;
            if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && world_) {
                int w = 0, h = 0;
                // Asks for the drawable size instead of using the event's numbers: on a
                // high-density display the window's size and its size in pixels differ, and the
                // renderer needs pixels.
                window_->DrawableSize(w, h);
                world_->Service<RenderSystem>().SetScreenSize(w, h);
            }
        });
    }
    return backend;
}

// Reading clears the request, so several presses between two calls give one screenshot.
bool AppWindow::TakeScreenshotRequest() {
    const bool requested = screenshot_;
    screenshot_ = false;
    return requested;
}

void AppWindow::Pace(World& world, double frameStartSeconds) {
    ScreenSettings& screen = ScreenSettings::Of(world);
    if (auto request = screen.TakeRequest()) {
        std::string error;
        if (window_->SetMode(request->resolution, request->fullScreen, error))
            screen.current = window_->WindowMode(screen.fullScreen);
        else
            Log::Warning("The display refused ", request->resolution.width, "x", request->resolution.height,
                         request->fullScreen ? " full screen: " : " in a window: ", error);
    }
    // vSync_ starts at -1, so the first frame passes on the world's setting even when it is 0;
    // after that the window is told only of changes.
    if (world.vSyncCount != vSync_) {
        vSync_ = world.vSyncCount;
        window_->SetVSync(vSync_);
    }
    const double left = pacer_.EndFrame(
        {frameStartSeconds, RealClock::Seconds(), world.targetFrameRate, vSync_, window_->refreshRate()});
    // Logged once, as this check runs every frame.
    if (!pacer_.vSyncGiven() && !reportedNoSync_) {
        reportedNoSync_ = true;
        Log::Info("The display gives no vertical sync: the frame loop paces itself");
    }
    if (left > 0) std::this_thread::sleep_for(std::chrono::duration<double>(left));
}

void AppWindow::ShowError(const std::string& text) {
    if (overlay_) overlay_->ShowMessage("nighthouse could not go on", text);
}

} // namespace nh
