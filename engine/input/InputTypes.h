#pragma once

#include <string>
#include <vector>

#include "engine/base/Vector2.h"

namespace nh {

// Device kinds, numbered as saved data and the game's device-change event expect them.
enum class ControllerType { Keyboard = 0, Mouse = 1, Joystick = 2, Custom = 20 };

const char* ControllerTypeName(ControllerType type);

// How a joystick names its elements in prompts: the same physical button is "A" on one pad and
// "Cross Button" on another.
enum class JoystickStyle { Xbox, PlayStation4, PlayStation5 };

enum class CursorLockMode { None = 0, Locked = 1, Confined = 2 };

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    int tapCount = 1;
    Vector2 position;      // pixels, origin bottom left
    Vector2 deltaPosition; // pixels moved since the last frame
};

struct ControllerInfo {
    ControllerType type = ControllerType::Mouse;
    int id = 0; // joystick id; 0 for the keyboard, the mouse and the custom controller
    std::string name;
};

struct JoystickInfo {
    int id = 0;
    std::string name;         // as the mapping database names it
    std::string hardwareName; // as the device reports itself
    bool recognized = false;  // a known layout, so its elements carry the standard names
    bool assigned = false;    // belongs to player 0
    JoystickStyle style = JoystickStyle::Xbox;
};

// One change reported by a back end. A frame's input is the ordered list of these, which is also
// what a recording stores, so replaying the list rebuilds the same device state.
struct InputEvent {
    enum class Kind {
        KeyDown, // element: key name
        KeyUp,
        MouseMove,       // x, y: absolute position in pixels
        MouseMotion,     // x, y: relative motion in pixels (also while the cursor is locked)
        MouseButtonDown, // device: button 0 left, 1 right, 2 middle, 3, 4
        MouseButtonUp,
        MouseWheel,           // y: wheel steps (x: horizontal steps)
        JoystickConnected,    // device: joystick id; element: name; text: hardware name; value: style; x: 1 when
                              // recognised
        JoystickDisconnected, // device: joystick id
        JoystickElement,      // device, element: standard element name, value
        TouchDown,            // device: finger id; x, y: pixels
        TouchMove,
        TouchUp,
        TouchCancel,
        CustomElement, // element, value: the custom controller
    };
    Kind kind = Kind::KeyDown;
    int device = 0;
    std::string element;
    std::string text;
    float value = 0;
    float x = 0;
    float y = 0;
};

using InputFrame = std::vector<InputEvent>;

} // namespace nh
