#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputTypes.h"

namespace nh {

enum class InputActionType { Button, Axis };

struct InputActionDef {
    std::string name;
    InputActionType type = InputActionType::Button;
    std::string positiveName; // what prompts call the positive direction of an axis
    std::string negativeName;
};

// One element bound to one action. A Negative binding feeds the element's value negated, so a
// key can push an axis down.
struct InputBinding {
    std::string element;   // standard element identifier name
    int elementIndex = -1; // key index, MouseElement or GamepadElement; -1 for custom elements
    int action = -1;       // index into InputConfig::actions
    bool negative = false;
    bool invert = false;
};

struct InputMapDef {
    std::string category;
    ControllerType controller = ControllerType::Keyboard;
    std::vector<InputBinding> bindings;
};

struct InputCategoryDef {
    std::string name;
    bool enabledAtStart = false;
};

// The actions, map categories and maps of the game, read from assets/input/*.input.json.
struct InputConfig {
    std::vector<InputActionDef> actions;
    std::vector<InputCategoryDef> categories;
    std::vector<InputMapDef> maps;
    float joystickDeadZone = 0.2f;
    float mouseAxisScale = 0.1f;  // axis value per pixel of mouse motion
    float buttonThreshold = 0.5f; // an action reads as pressed beyond this value

    int FindAction(std::string_view name) const;
    int FindCategory(std::string_view name) const;

    // Each returns false with `error` naming the file and the key; `out` is left as it was.
    static bool Parse(std::string_view text, std::string_view fileName, InputConfig& out, std::string& error);
    static bool LoadFile(const std::string& path, InputConfig& out, std::string& error);
    // Merges every *.input.json in the folder, in name order.
    static bool LoadDirectory(const std::string& folder, InputConfig& out, std::string& error);
    // Adds the actions, categories and maps of `other`; fails on a clash (an action, category or map
    // defined twice) or a binding that names no action. The tuning values stay as they are.
    bool Merge(const InputConfig& other, std::string_view fileName, std::string& error);
};

} // namespace nh
