#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputTypes.h"

namespace nh {

// The standard gamepad layout every recognised joystick is read through.
enum class GamepadElement {
    LeftStickX,
    LeftStickY,
    RightStickX,
    RightStickY,
    LeftTrigger,
    RightTrigger,
    A,
    B,
    X,
    Y,
    LeftBumper,
    RightBumper,
    LeftStickButton,
    RightStickButton,
    DPadUp,
    DPadDown,
    DPadLeft,
    DPadRight,
    View,
    Menu,
    Guide,
    TouchPad,
    Misc,
    Count
};

enum class MouseElement { Horizontal, Vertical, Wheel, LeftButton, RightButton, Button3, Button4, Button5, Count };

// Element identifier names: the names maps bind and prompts show. Lookups ignore case.
class InputElements {
public:
    // Keyboard keys ("A", "Space", "Left Shift", "F5", "Up Arrow").
    static const std::vector<std::string>& KeyNames();
    static std::optional<int> FindKey(std::string_view name);
    static const std::string& KeyName(int key);

    static std::optional<MouseElement> FindMouseElement(std::string_view name);
    static const char* MouseElementName(MouseElement element);

    // Accepts the standard names ("A", "Right Bumper", "D-Pad Up") and the PlayStation ones
    // ("Cross Button", "R1 Button", "Up Button").
    static std::optional<GamepadElement> FindGamepadElement(std::string_view name);
    // The element's name as a pad of this style labels it.
    static const char* GamepadElementName(GamepadElement element, JoystickStyle style = JoystickStyle::Xbox);
    static bool IsGamepadAxis(GamepadElement element) {
        return static_cast<int>(element) <= static_cast<int>(GamepadElement::RightTrigger);
    }
    static bool IsStick(GamepadElement element) {
        return static_cast<int>(element) <= static_cast<int>(GamepadElement::RightStickY);
    }
};

bool EqualsIgnoreCase(std::string_view a, std::string_view b);

} // namespace nh
