#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;
union SDL_Event;

namespace nh {

// The developer overlay: Dear ImGui windows over the game, shown and hidden with F1, hidden at start.
// Debug tools add panels; a panel's function calls ImGui itself, once per drawn frame while shown.
class DevOverlay {
public:
    DevOverlay(SDL_Window* window, void* glContext);
    ~DevOverlay();
    DevOverlay(const DevOverlay&) = delete;
    DevOverlay& operator=(const DevOverlay&) = delete;

    static int AddPanel(std::string name, std::function<void()> draw);
    static void RemovePanel(int id);

    // True when the overlay used the event (the game should not see it then).
    bool ProcessEvent(const SDL_Event& event);
    void Draw();
    bool visible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }
    // A message drawn over the game whether or not the overlay is shown (a failure the player must
    // see, such as a scene that could not be loaded).
    void ShowMessage(std::string title, std::string text);

private:
    bool visible_ = false;
    std::string messageTitle_;
    std::string message_;
    bool pointerWasCaptured_ = false;
    bool pointerWasHidden_ = false;
    bool started_ = false;
};

} // namespace nh
