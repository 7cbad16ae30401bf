#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/input/InputBackend.h"

namespace nh {

// Events queued by tests (and by the app's headless runs), delivered at the next poll; rumble and
// cursor calls are recorded.
class InjectedInputBackend final : public InputBackend {
public:
    struct RumbleCall {
        int joystickId;
        std::array<float, 4> levels;
    };

    void Poll(InputFrame& frame) override;
    void SetRumble(int joystickId, const std::array<float, 4>& levels) override;
    void SetCursor(CursorLockMode mode, bool visible) override;
    const char* Name() const override { return "injected"; }

    void Push(InputEvent event) { queued_.push_back(std::move(event)); }
    void KeyDown(std::string key);
    void KeyUp(std::string key);
    void MouseMove(Vector2 position);
    void MouseMotion(Vector2 delta);
    void MouseButton(int button, bool down);
    void MouseWheel(float steps);
    void ConnectJoystick(int id, std::string name = "Test Pad", JoystickStyle style = JoystickStyle::Xbox,
                         bool recognized = true);
    void DisconnectJoystick(int id);
    // `element` is a gamepad element name; buttons take 0 or 1.
    void JoystickElement(int id, std::string element, float value);
    void TouchDown(int finger, Vector2 position);
    void TouchMove(int finger, Vector2 position);
    void TouchUp(int finger, Vector2 position);
    void CustomElement(std::string element, float value);

    std::vector<RumbleCall> rumbleCalls;
    CursorLockMode cursorMode = CursorLockMode::None;
    bool cursorVisible = true;

private:
    InputFrame queued_;
};

} // namespace nh
