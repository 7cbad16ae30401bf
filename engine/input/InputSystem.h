#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/ButtonStates.h"
#include "engine/input/InputBackend.h"
#include "engine/input/InputConfig.h"
#include "engine/input/InputElements.h"
#include "engine/input/InputPlayer.h"
#include "engine/input/InputTypes.h"
#include "engine/object/World.h"

namespace nh {

class InjectedInputBackend;
class InputRecorder;

// The input of the game: raw devices (keys, mouse, touches, joysticks, the custom controller fed
// by touch controls), the cursor, input player 0 and recording. Each frame's Input phase polls the
// back end, turns its events into device and action states, then runs the action handlers.
// One per world, made on first use with no maps and injected events (tests and headless runs);
// the start-up gives it the configured maps and, with a window, the device back end.
class InputSystem final : public WorldService {
public:
    static InputSystem& Of(World& world) { return world.Service<InputSystem>(); }
    ~InputSystem() override;

    // One frame of input at `realtime` seconds (rumble durations and double taps use it). The
    // world's Input phase calls it with the frame's own step, which a recording keeps; tests that
    // drive input alone call it by hand, and the step is then the time since the last call.
    void Update(double realtime, float frameSeconds = -1);

    InputBackend& backend() { return *backend_; }
    // The injected back end, or null when another one is plugged in.
    InjectedInputBackend* injected();
    void SetBackend(std::unique_ptr<InputBackend> backend);
    // Replaces the configured maps: player 0 starts afresh from them (its handlers and user data go,
    // connected joysticks stay), so this belongs to start-up, before the game adds handlers.
    void SetConfig(InputConfig config);
    const InputConfig& config() const { return config_; }

    InputPlayer& player() { return *player_; }
    const InputPlayer& player() const { return *player_; }
    // Only player 0 exists; other ids give null.
    InputPlayer* GetPlayer(int id) { return id == 0 ? player_.get() : nullptr; }

    // Keyboard, by key name, ignoring case ("W", "Space", "F5"). An unknown name logs once and reads false.
    bool GetKey(std::string_view key) const;
    bool GetKeyDown(std::string_view key) const;
    bool GetKeyUp(std::string_view key) const;
    bool anyKey() const;
    bool anyKeyDown() const;

    // Mouse: position in pixels from the bottom left; motion is relative, so it also moves while
    // the cursor is locked. Buttons: 0 left, 1 right, 2 middle, 3, 4.
    Vector2 mousePosition() const { return mouse_.position; }
    Vector2 mouseDelta() const { return mouse_.delta; }
    Vector2 mouseScrollDelta() const { return mouse_.wheel; }
    bool GetMouseButton(int button) const;
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButtonUp(int button) const;

    // Touches of this frame in the order they began.
    const std::vector<Touch>& touches() const { return touches_; }
    int touchCount() const { return static_cast<int>(touches_.size()); }

    void SetCursorLockMode(CursorLockMode mode);
    CursorLockMode cursorLockMode() const { return cursorMode_; }
    void SetCursorVisible(bool visible);
    bool cursorVisible() const { return cursorVisible_; }

    // Controllers.
    std::vector<JoystickInfo> joysticks() const;
    int joystickCount() const { return static_cast<int>(joysticks_.size()); }
    // The controller of the newest input this frame or earlier; the mouse until there is any.
    ControllerInfo lastActiveController() const { return lastActive_; }
    // A disabled controller gives no input and never becomes the last active one.
    void SetControllerEnabled(ControllerType type, bool enabled);
    bool IsControllerEnabled(ControllerType type) const;
    // The custom controller: touch buttons and axes write their values here; they count from the
    // next frame's Input phase.
    void SetCustomElement(std::string_view element, float value);
    float customElement(std::string_view element) const;

    using ControllerCallback = std::function<void(const ControllerInfo&)>;
    int OnControllerConnected(ControllerCallback callback);
    int OnControllerDisconnected(ControllerCallback callback);
    void RemoveControllerCallback(int id);

    // Every frame's back-end events go to the file until stopped; `seed` and the start `scene` are
    // stored for the replay.
    bool StartRecording(const std::string& path, uint64_t seed, std::string& error, const std::string& scene = {});
    void StopRecording();
    bool recording() const { return recorder_ != nullptr; }
    uint64_t frameCount() const { return frame_; }

private:
    friend class World;
    friend class InputPlayer;
    explicit InputSystem(World& world);

    struct MouseState {
        Vector2 position, delta, wheel;
        ButtonStates buttons{5};
    };
    struct JoystickState {
        JoystickInfo info;
        std::array<float, static_cast<size_t>(GamepadElement::Count)> values{}; // sticks and triggers
        ButtonStates buttons{static_cast<size_t>(GamepadElement::Count)};
        std::array<float, 4> motors{};
        std::array<double, 4> motorEnds{};
    };
    struct TouchState {
        Touch touch;
        bool pendingUp = false;
        Vector2 pendingUpPosition;
    };
    struct Callback {
        int id;
        bool connected;
        ControllerCallback run;
    };

    void ApplyEvent(const InputEvent& event);
    void Activate(ControllerType type, int id);
    JoystickState* FindJoystick(int id);
    const JoystickState* FindJoystick(int id) const;
    void SetMotor(int joystickId, int motor, float level, double end);
    void StopMotors(int joystickId);
    void UpdateRumble();
    void RaiseControllerEvent(const ControllerInfo& info, bool connected);
    int KeyIndex(std::string_view key) const;
    float ElementValue(ControllerType type, int controllerId, const InputBinding& binding, bool raw) const;

    InputConfig config_;
    std::unique_ptr<InputBackend> backend_;
    InputFrame polled_;
    std::unique_ptr<InputPlayer> player_;
    std::unique_ptr<InputRecorder> recorder_;

    ButtonStates keys_;
    MouseState mouse_;
    std::vector<JoystickState> joysticks_;
    std::vector<TouchState> touchStates_;
    std::vector<Touch> touches_;
    std::map<std::string, float, std::less<>> custom_;
    std::vector<std::pair<std::string, float>> pendingCustom_;
    struct LastTap {
        double time = -1e9;
        Vector2 position;
        int count = 0;
    } lastTap_;

    CursorLockMode cursorMode_ = CursorLockMode::None;
    bool cursorVisible_ = true;
    ControllerInfo lastActive_{ControllerType::Mouse, 0, "Mouse"};
    bool keyboardEnabled_ = true, mouseEnabled_ = true, joysticksEnabled_ = true, customEnabled_ = true;
    std::vector<Callback> callbacks_;
    int nextCallbackId_ = 1;
    double now_ = 0;
    double lastRealtime_ = 0;
    uint64_t frame_ = 0;
    mutable std::set<std::string, std::less<>> warnedKeys_;
};

} // namespace nh
