/*
 * Translates between the names of keys, mouse elements and gamepad elements and the integer
 * indices that bindings store. Each kind has one ordered table: the Find functions scan it and
 * return the matching position, while the Name functions index into it. The key table is built on
 * first use; the mouse and gamepad tables are compile-time arrays whose rows must stand in the
 * order of their enums. A name that matches nothing gives an empty optional, which
 * InputPlayer::LoadUserData uses to reject saved bindings.
 */
#include "engine/input/InputElements.h"

#include <array>
#include <cctype>

namespace nh {

// The length check lets one counter index both views; two empty views compare equal. Characters
// pass through unsigned char because std::tolower is undefined for the negative values a plain
// char can hold.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// InputPlayer builds its save keys from these strings, so renaming one cuts the player off from
// maps stored under the old key.
const char* ControllerTypeName(ControllerType type) {
    switch (type) {
    case ControllerType::Keyboard: return "Keyboard";
    case ControllerType::Mouse: return "Mouse";
    case ControllerType::Joystick: return "Joystick";
    case ControllerType::Custom: return "Custom";
    }
    return "Unknown";
}

namespace {

// Push order defines the key indices: A-Z take 0-25, 0-9 take 26-35, F1-F12 take 36-47, Keypad 0-9
// take 48-57 and Escape is 58. Inserting a name shifts every index after it.
std::vector<std::string> BuildKeyNames() {
    std::vector<std::string> names;
    for (char c = 'A'; c <= 'Z'; ++c) names.emplace_back(1, c);
    for (char c = '0'; c <= '9'; ++c) names.emplace_back(1, c);
    // Appending to a named string, not "F" + to_string(i): g++ 12 warns falsely (-Wrestrict) on the latter.
    for (int i = 1; i <= 12; ++i) names.push_back(std::string("F").append(std::to_string(i)));
    // The prefix keeps these apart from the digit row, whose names are the bare digits; FindKey
    // could otherwise reach just one of the two.
    for (int i = 0; i <= 9; ++i) names.push_back(std::string("Keypad ").append(std::to_string(i)));
    for (const char* name : {"Escape",        "Tab",
                             "Caps Lock",     "Left Shift",
                             "Right Shift",   "Left Control",
                             "Right Control", "Left Alt",
                             "Right Alt",     "Space",
                             "Enter",         "Backspace",
                             "Delete",        "Insert",
                             "Home",          "End",
                             "Page Up",       "Page Down",
                             "Up Arrow",      "Down Arrow",
                             "Left Arrow",    "Right Arrow",
                             "Keypad Enter",  "Keypad Plus",
                             "Keypad Minus",  "Keypad Multiply",
                             "Keypad Divide", "Keypad Period",
                             "Minus",         "Equals",
                             "Left Bracket",  "Right Bracket",
                             "Semicolon",     "Quote",
                             "Comma",         "Period",
                             "Slash",         "Backslash",
                             "Backquote",     "Print Screen",
                             "Pause"})
        names.emplace_back(name);
    return names;
}

// One element's label per pad style. The two PlayStation columns differ in the View and Misc rows
// only.
struct GamepadNames {
    const char* xbox;
    const char* ps4;
    const char* ps5;
};

// Row n must describe enumerator n. Too many rows fail to compile, but a row left out leaves null
// pointers at the end, which the name comparison cannot take, so a new enumerator needs its row
// here.
constexpr std::array<GamepadNames, static_cast<size_t>(GamepadElement::Count)> GamepadTable{{
    {"Left Stick X", "Left Stick X", "Left Stick X"},
    {"Left Stick Y", "Left Stick Y", "Left Stick Y"},
    {"Right Stick X", "Right Stick X", "Right Stick X"},
    {"Right Stick Y", "Right Stick Y", "Right Stick Y"},
    {"Left Trigger", "L2 Button", "L2 Button"},
    {"Right Trigger", "R2 Button", "R2 Button"},
    {"A", "Cross Button", "Cross Button"},
    {"B", "Circle Button", "Circle Button"},
    {"X", "Square Button", "Square Button"},
    {"Y", "Triangle Button", "Triangle Button"},
    {"Left Bumper", "L1 Button", "L1 Button"},
    {"Right Bumper", "R1 Button", "R1 Button"},
    {"Left Stick Button", "L3 Button", "L3 Button"},
    {"Right Stick Button", "R3 Button", "R3 Button"},
    {"D-Pad Up", "Up Button", "Up Button"},
    {"D-Pad Down", "Down Button", "Down Button"},
    {"D-Pad Left", "Left Button", "Left Button"},
    {"D-Pad Right", "Right Button", "Right Button"},
    {"View Button", "Share Button", "Create Button"},
    {"Menu Button", "Options Button", "Options Button"},
    {"Guide Button", "PS Button", "PS Button"},
    {"Touch Pad Button", "Touch Pad Button", "Touch Pad Button"},
    {"Share Button", "Misc Button", "Mute Button"},
}};

// Same rule as the gamepad table: position equals the MouseElement value, so "Mouse Wheel" at 2 is
// MouseElement::Wheel.
constexpr std::array<const char*, static_cast<size_t>(MouseElement::Count)> MouseNames{
    "Mouse Horizontal",   "Mouse Vertical", "Mouse Wheel",    "Left Mouse Button",
    "Right Mouse Button", "Mouse Button 3", "Mouse Button 4", "Mouse Button 5"};

} // namespace

const std::vector<std::string>& InputElements::KeyNames() {
    // Built at the first call and kept until the program ends, so references handed out by
    // KeyNames and KeyName stay valid.
    static const std::vector<std::string> names = BuildKeyNames();
    return names;
}

// Returns the position in KeyNames: "f5" gives 40, four places after F1 at 36.
std::optional<int> InputElements::FindKey(std::string_view name) {
    const auto& names = KeyNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (EqualsIgnoreCase(names[i], name)) return static_cast<int>(i);
    return std::nullopt;
}

// A key below zero or past the table gives a static empty string, so the returned reference has
// something to refer to in that case too.
const std::string& InputElements::KeyName(int key) {
    static const std::string none;
    const auto& names = KeyNames();
    return key >= 0 && key < static_cast<int>(names.size()) ? names[static_cast<size_t>(key)] : none;
}

std::optional<MouseElement> InputElements::FindMouseElement(std::string_view name) {
    for (size_t i = 0; i < MouseNames.size(); ++i)
        if (EqualsIgnoreCase(MouseNames[i], name)) return static_cast<MouseElement>(i);
    return std::nullopt;
}

// There is no range check: the element must be below MouseElement::Count.
const char* InputElements::MouseElementName(MouseElement element) { return MouseNames[static_cast<size_t>(element)]; }

// Because of the two passes, a label need not lead back to its element: View on a PlayStation 4
// pad reads "Share Button", and looking that up finds Misc.
std::optional<GamepadElement> InputElements::FindGamepadElement(std::string_view name) {
    // Standard names win: "Share Button" is the standard name of the misc button even though a
    // PlayStation 4 pad labels its view button so.
    for (size_t i = 0; i < GamepadTable.size(); ++i)
        if (EqualsIgnoreCase(GamepadTable[i].xbox, name)) return static_cast<GamepadElement>(i);
    // Reached when no standard name matched; "Create Button" finds View here and "Mute Button"
    // finds Misc.
    for (size_t i = 0; i < GamepadTable.size(); ++i)
        if (EqualsIgnoreCase(GamepadTable[i].ps4, name) || EqualsIgnoreCase(GamepadTable[i].ps5, name))
            return static_cast<GamepadElement>(i);
    return std::nullopt;
}

const char* InputElements::GamepadElementName(GamepadElement element, JoystickStyle style) {
    const GamepadNames& names = GamepadTable[static_cast<size_t>(element)];
    switch (style) {
    case JoystickStyle::PlayStation4: return names.ps4;
    case JoystickStyle::PlayStation5: return names.ps5;
    // Leaves the switch for the shared return below, which also serves a style value outside the
    // enumerators.
    case JoystickStyle::Xbox: break;
    }
    return names.xbox;
}

} // namespace nh
