#pragma once

// For app/ only: the game reads input through InputSystem.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/InputBackend.h"

struct SDL_Window;
union SDL_Event;
struct _SDL_GameController;

namespace nh {

// Keyboard, mouse, game controllers (through SDL's mapping database), rumble and touch, over SDL2.
// SDL's emulation of mouse events from touches (and the reverse) is off, so each arrives once.
class SdlInputBackend final : public InputBackend {
public:
    // SDL's event and game-controller subsystems, or, when they cannot start, the injected back
    // end with one log line. `mappingFile` adds controller mappings to SDL's own when it exists.
    static std::unique_ptr<InputBackend> CreateOrFallback(SDL_Window* window = nullptr,
                                                          const std::string& mappingFile = {});
    ~SdlInputBackend() override;

    void Poll(InputFrame& frame) override;
    void SetRumble(int joystickId, const std::array<float, 4>& levels) override;
    void SetCursor(CursorLockMode mode, bool visible) override;
    Vector2 ScreenSize() const override;
    const char* Name() const override { return "sdl"; }

    // Sees every SDL event polled (window events, quit) so the app need not poll SDL itself.
    void SetEventHook(std::function<void(const SDL_Event&)> hook) { hook_ = std::move(hook); }
    bool quitRequested() const { return quit_; }

private:
    explicit SdlInputBackend(SDL_Window* window) : window_(window) {}
    bool Start(const std::string& mappingFile, std::string& error);
    void Translate(const SDL_Event& event, InputFrame& frame);

    struct Pad {
        _SDL_GameController* controller = nullptr;
        int instance = -1;
        int id = 0;
    };
    SDL_Window* window_ = nullptr;
    bool started_ = false;
    bool quit_ = false;
    std::vector<Pad> pads_;
    std::map<long long, int> fingers_;
    int nextFinger_ = 0;
    std::function<void(const SDL_Event&)> hook_;
};

} // namespace nh
