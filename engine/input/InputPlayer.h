#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputConfig.h"
#include "engine/input/InputTypes.h"
#include "engine/input/KeyValueSink.h"

namespace nh {

class InputSystem;

enum class InputActionEventType {
    ButtonJustPressed,
    ButtonJustReleased,
    ButtonPressed, // every frame while held, the first included
    NegativeButtonJustPressed,
    NegativeButtonJustReleased,
    NegativeButtonPressed,
    AxisActive, // every frame the value is not zero
    Update,     // every frame
};

struct InputActionEventData {
    std::string_view actionName;
    int actionId = -1;
    int playerId = 0;
    InputActionEventType eventType = InputActionEventType::Update;
    float axis = 0;
    float axisRaw = 0;
    bool negative = false; // the event is about the negative direction of an axis
    bool button = false;
    bool buttonDown = false;
    bool buttonUp = false;
    bool negativeButton = false;
    bool negativeButtonDown = false;
    bool negativeButtonUp = false;

    float GetAxis() const { return axis; }
    float GetAxisRaw() const { return axisRaw; }
    bool GetButtonDown() const { return buttonDown; }
    bool GetNegativeButtonDown() const { return negativeButtonDown; }
};

// One element bound to an action, as prompts ask for it.
struct BoundElement {
    std::string elementIdentifierName; // as this controller labels it ("A", "Cross Button", "Space")
    ControllerType controllerType = ControllerType::Keyboard;
    int controllerId = 0;
    std::string category;
    bool negative = false;
    bool invert = false;
    bool mapEnabled = false;
};

// One controller's copy of a configured map: its own enabled flag and invert flags.
struct ControllerMap {
    int category = -1;
    ControllerType controller = ControllerType::Keyboard;
    int controllerId = 0; // -1: the template new joysticks copy
    bool enabled = false;
    std::vector<InputBinding> bindings;
};

// Input player 0: actions read from the enabled maps of its controllers.
class InputPlayer {
public:
    InputPlayer(InputSystem& system, int id);
    InputPlayer(const InputPlayer&) = delete;
    InputPlayer& operator=(const InputPlayer&) = delete;

    int id() const { return id_; }

    // Action state of this frame. An unknown name logs once and reads as idle.
    bool GetButton(std::string_view action) const;
    bool GetButtonDown(std::string_view action) const;
    bool GetButtonUp(std::string_view action) const;
    bool GetNegativeButton(std::string_view action) const;
    bool GetNegativeButtonDown(std::string_view action) const;
    bool GetNegativeButtonUp(std::string_view action) const;
    // With the joystick dead zone applied; mouse motion is not limited to -1..1.
    float GetAxis(std::string_view action) const;
    // Without the dead zone.
    float GetAxisRaw(std::string_view action) const;
    bool HasAction(std::string_view action) const;

    // Handlers run in the Input phase, after the action states are updated, in the order they were
    // added. One added while handlers run is first called next frame; one removed while they run is
    // not called again, even later in the same frame.
    using Handler = std::function<void(const InputActionEventData&)>;
    int AddInputEventHandler(Handler handler, InputActionEventType type, std::string_view action);
    void RemoveInputEventHandler(int handlerId);
    size_t handlerCount() const;

    // Map categories. An unknown category logs once and changes nothing.
    void SetMapsEnabled(bool enabled, std::string_view category);
    void SetMapsEnabled(bool enabled, ControllerType type, std::string_view category);
    void SetMapsEnabled(bool enabled, ControllerType type, int controllerId, std::string_view category);
    void SetAllMapsEnabled(bool enabled);
    bool IsMapEnabled(ControllerType type, int controllerId, std::string_view category) const;
    const std::vector<ControllerMap>& maps() const { return maps_; }

    // Bound elements of an action: keyboard, mouse, joysticks (by connection), custom, each in
    // map order. Controllers not assigned to the player are left out.
    std::vector<BoundElement> ElementMapsWithAction(std::string_view action, bool skipDisabledMaps) const;

    // The invert flag of the action's bindings in every map of this controller type (joysticks
    // connected later included), or in the maps of one category. Reading gives the flag of the first
    // map of the type that binds the action.
    void SetAxisInvert(ControllerType type, std::string_view action, bool invert);
    void SetAxisInvert(ControllerType type, std::string_view category, std::string_view action, bool invert);
    bool GetAxisInvert(ControllerType type, std::string_view action) const;

    // Keyboard and mouse belong to the player unless taken away; joysticks join on connection.
    void AssignKeyboard(bool assigned) { hasKeyboard_ = assigned; }
    void AssignMouse(bool assigned) { hasMouse_ = assigned; }
    bool hasKeyboard() const { return hasKeyboard_; }
    bool hasMouse() const { return hasMouse_; }
    const std::vector<int>& joystickIds() const { return joysticks_; }

    // Rumble on motors 0-3 of every joystick of the player; levels are clamped to 0..1.
    void SetVibration(int motor, float level, float durationSeconds);
    void SetVibration(int motor, float level); // until stopped
    void StopVibration();

    // Maps (bindings with their invert flags) and assignments, under keys starting with `prefix`.
    void SaveUserData(KeyValueSink& sink, std::string_view prefix = "Input.") const;
    // A missing key keeps the configured maps; a malformed one logs the file and key and is skipped.
    bool LoadUserData(const KeyValueSink& sink, std::string_view prefix = "Input.");

private:
    friend class InputSystem;

    struct ActionState {
        float value = 0;
        float raw = 0;
        bool button = false, buttonPrev = false;
        bool negative = false, negativePrev = false;
    };
    struct HandlerEntry {
        int id;
        InputActionEventType type;
        int action;
        std::shared_ptr<Handler> run;
        bool removed = false;
    };

    void ResetFromConfig();
    void OnJoystickConnected(int joystickId);
    void OnJoystickDisconnected(int joystickId);
    void UpdateActions();
    void DispatchHandlers();
    int ActionIndex(std::string_view action) const;
    int CategoryIndex(std::string_view category) const;
    const ActionState* StateOf(std::string_view action) const;
    bool Fires(const HandlerEntry& entry, const ActionState& state) const;
    std::string SerializeMaps(ControllerType type) const;

    InputSystem& system_;
    int id_;
    std::vector<ControllerMap> maps_; // keyboard, mouse and custom maps, then each joystick's
    std::vector<ControllerMap> joystickTemplate_;
    std::vector<int> joysticks_;
    std::vector<ActionState> actions_;
    std::map<std::string, int, std::less<>> actionIndex_;
    std::vector<HandlerEntry> handlers_;
    int nextHandlerId_ = 1;
    bool dispatching_ = false;
    bool hasKeyboard_ = true;
    bool hasMouse_ = true;
    mutable std::set<std::string, std::less<>> warnedNames_;
};

} // namespace nh
