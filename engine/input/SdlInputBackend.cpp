/*
 * Turns SDL2's event queue into InputEvents that follow the engine's conventions: y grows upwards,
 * stick and trigger values stay within -1 to 1, and pads and fingers carry small reusable numbers
 * in place of SDL's identifiers. CreateOrFallback starts the subsystems, after which each Poll
 * drains the queue through Translate. Translate keeps `pads_` and `fingers_` up to date from
 * connect, disconnect and touch events and uses them to number the events that follow. SetRumble
 * looks up the same `pads_`, so it takes the joystick id that the connect event announced.
 */
#include "engine/input/SdlInputBackend.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/base/Log.h"
#include "engine/input/InjectedInputBackend.h"
#include "engine/input/InputElements.h"

namespace nh {

namespace {

// Start and the destructor must name the same set, because SDL counts each subsystem's starts and
// stops.
constexpr Uint32 Subsystems = SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER;

// Works from scancodes, which stand for a key's physical place, so a name does not change with the
// keyboard layout. The ranges rely on SDL numbering these keys in sequence: the scancode three
// after A gives "D". SDL places 0 after 9 in both the top row and the keypad, which is why each 0
// is handled apart. Keys without a name give an empty string, and Translate then reports nothing
// for them.
std::string KeyNameOf(SDL_Scancode code) {
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
        return std::string(1, static_cast<char>('A' + (code - SDL_SCANCODE_A)));
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9)
        return std::string(1, static_cast<char>('1' + (code - SDL_SCANCODE_1)));
    if (code == SDL_SCANCODE_0) return "0";
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12) return "F" + std::to_string(1 + (code - SDL_SCANCODE_F1));
    if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_9)
        return "Keypad " + std::to_string(1 + (code - SDL_SCANCODE_KP_1));
    switch (code) {
    case SDL_SCANCODE_KP_0: return "Keypad 0";
    case SDL_SCANCODE_ESCAPE: return "Escape";
    case SDL_SCANCODE_TAB: return "Tab";
    case SDL_SCANCODE_CAPSLOCK: return "Caps Lock";
    case SDL_SCANCODE_LSHIFT: return "Left Shift";
    case SDL_SCANCODE_RSHIFT: return "Right Shift";
    case SDL_SCANCODE_LCTRL: return "Left Control";
    case SDL_SCANCODE_RCTRL: return "Right Control";
    case SDL_SCANCODE_LALT: return "Left Alt";
    case SDL_SCANCODE_RALT: return "Right Alt";
    case SDL_SCANCODE_SPACE: return "Space";
    case SDL_SCANCODE_RETURN: return "Enter";
    case SDL_SCANCODE_BACKSPACE: return "Backspace";
    case SDL_SCANCODE_DELETE: return "Delete";
    case SDL_SCANCODE_INSERT: return "Insert";
    case SDL_SCANCODE_HOME: return "Home";
    case SDL_SCANCODE_END: return "End";
    case SDL_SCANCODE_PAGEUP: return "Page Up";
    case SDL_SCANCODE_PAGEDOWN: return "Page Down";
    case SDL_SCANCODE_UP: return "Up Arrow";
    case SDL_SCANCODE_DOWN: return "Down Arrow";
    case SDL_SCANCODE_LEFT: return "Left Arrow";
    case SDL_SCANCODE_RIGHT: return "Right Arrow";
    case SDL_SCANCODE_KP_ENTER: return "Keypad Enter";
    case SDL_SCANCODE_KP_PLUS: return "Keypad Plus";
    case SDL_SCANCODE_KP_MINUS: return "Keypad Minus";
    case SDL_SCANCODE_KP_MULTIPLY: return "Keypad Multiply";
    case SDL_SCANCODE_KP_DIVIDE: return "Keypad Divide";
    case SDL_SCANCODE_KP_PERIOD: return "Keypad Period";
    case SDL_SCANCODE_MINUS: return "Minus";
    case SDL_SCANCODE_EQUALS: return "Equals";
    case SDL_SCANCODE_LEFTBRACKET: return "Left Bracket";
    case SDL_SCANCODE_RIGHTBRACKET: return "Right Bracket";
    case SDL_SCANCODE_SEMICOLON: return "Semicolon";
    case SDL_SCANCODE_APOSTROPHE: return "Quote";
    case SDL_SCANCODE_COMMA: return "Comma";
    case SDL_SCANCODE_PERIOD: return "Period";
    case SDL_SCANCODE_SLASH: return "Slash";
    case SDL_SCANCODE_BACKSLASH: return "Backslash";
    case SDL_SCANCODE_GRAVE: return "Backquote";
    case SDL_SCANCODE_PRINTSCREEN: return "Print Screen";
    case SDL_SCANCODE_PAUSE: return "Pause";
    default: return {};
    }
}

// Buttons with no counterpart here, such as paddles, give nullopt, and Translate skips them.
std::optional<GamepadElement> ButtonOf(Uint8 button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return GamepadElement::A;
    case SDL_CONTROLLER_BUTTON_B: return GamepadElement::B;
    case SDL_CONTROLLER_BUTTON_X: return GamepadElement::X;
    case SDL_CONTROLLER_BUTTON_Y: return GamepadElement::Y;
    case SDL_CONTROLLER_BUTTON_BACK: return GamepadElement::View;
    case SDL_CONTROLLER_BUTTON_GUIDE: return GamepadElement::Guide;
    case SDL_CONTROLLER_BUTTON_START: return GamepadElement::Menu;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return GamepadElement::LeftStickButton;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return GamepadElement::RightStickButton;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return GamepadElement::LeftBumper;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return GamepadElement::RightBumper;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return GamepadElement::DPadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return GamepadElement::DPadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return GamepadElement::DPadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return GamepadElement::DPadRight;
    case SDL_CONTROLLER_BUTTON_MISC1: return GamepadElement::Misc;
    case SDL_CONTROLLER_BUTTON_TOUCHPAD: return GamepadElement::TouchPad;
    default: return std::nullopt;
    }
}

} // namespace

// Never returns null. The constructor is private, so std::make_unique can't be used for this
// class. When Start fails, the half-made back end is destroyed on return, and its destructor
// leaves SDL alone because `started_` is still false.
std::unique_ptr<InputBackend> SdlInputBackend::CreateOrFallback(SDL_Window* window, const std::string& mappingFile) {
    std::unique_ptr<SdlInputBackend> backend(new SdlInputBackend(window));
    std::string error;
    if (backend->Start(mappingFile, error)) return backend;
    Log::Warning("Input: SDL input unavailable (", error, "); using the injected back end");
    return std::make_unique<InjectedInputBackend>();
}

bool SdlInputBackend::Start(const std::string& mappingFile, std::string& error) {
    // With this emulation on, one finger could arrive both as a touch and as a mouse. Translate
    // also drops mouse events that carry SDL's touch id.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(Subsystems) != 0) {
        error = SDL_GetError();
        return false;
    }
    // Set only after a successful start, so the destructor gives back exactly what was taken.
    started_ = true;
    std::error_code ec;
    // The error_code overload keeps a file system error from throwing; it then counts as no file.
    // A file that can't be read only costs a warning, since SDL's built-in mappings still work.
    if (!mappingFile.empty() && std::filesystem::exists(mappingFile, ec) &&
        SDL_GameControllerAddMappingsFromFile(mappingFile.c_str()) < 0)
        Log::Warning("Input: ", mappingFile, ": controller mappings not read (", SDL_GetError(), ")");
    return true;
}

SdlInputBackend::~SdlInputBackend() {
    // Controllers are closed while their subsystem is still running, so this must come before the
    // quit call.
    for (Pad& pad : pads_) SDL_GameControllerClose(pad.controller);
    if (started_) SDL_QuitSubSystem(Subsystems);
}

// Without a window the size is taken as 1920 by 1080, so y flipping and touch scaling still have
// something to work with. SDL gives the size in window coordinates, the units its mouse events use
// too.
Vector2 SdlInputBackend::ScreenSize() const {
    int w = 1920, h = 1080;
    if (window_) SDL_GetWindowSize(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

// Events are appended in the order SDL queued them. The hook runs after Translate, so on a quit
// event it already finds `quitRequested()` true, and it also gets the events that Translate
// ignores.
void SdlInputBackend::Poll(InputFrame& frame) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        Translate(event, frame);
        if (hook_) hook_(event);
    }
}

// Adds zero, one or two InputEvents for one SDL event. SDL's origin is the top left, so absolute y
// is taken from the window height: at a height of 1080, SDL's y of 0 becomes 1080.
void SdlInputBackend::Translate(const SDL_Event& e, InputFrame& frame) {
    using Kind = InputEvent::Kind;
    const float height = ScreenSize().y;
    switch (e.type) {
    // Stays set once raised, and puts nothing into the frame.
    case SDL_QUIT: quit_ = true; break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // A held key makes SDL send further key-down events marked as repeats. Dropping them
        // leaves one KeyDown for each press.
        if (e.key.repeat) break;
        std::string name = KeyNameOf(e.key.keysym.scancode);
        if (!name.empty())
            frame.push_back({.kind = e.type == SDL_KEYDOWN ? Kind::KeyDown : Kind::KeyUp, .element = name});
        break;
    }
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        // One SDL event gives two of ours: the absolute place for pointing and the relative step
        // for looking. The step's y is negated as well, so moving up by 5, which SDL reports as
        // -5, becomes 5.
        frame.push_back({.kind = Kind::MouseMove,
                         .x = static_cast<float>(e.motion.x),
                         .y = height - static_cast<float>(e.motion.y)});
        // Relative motion is reported with or without a locked cursor, so looking works in both.
        frame.push_back({.kind = Kind::MouseMotion,
                         .x = static_cast<float>(e.motion.xrel),
                         .y = -static_cast<float>(e.motion.yrel)});
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        // Renumbers SDL's buttons, whose order is left, middle, right, to the order InputEvent
        // expects. Any further button becomes -1 and is dropped below.
        int button = e.button.button == SDL_BUTTON_LEFT     ? 0
                     : e.button.button == SDL_BUTTON_RIGHT  ? 1
                     : e.button.button == SDL_BUTTON_MIDDLE ? 2
                     : e.button.button == SDL_BUTTON_X1     ? 3
                     : e.button.button == SDL_BUTTON_X2     ? 4
                                                            : -1;
        if (button >= 0)
            frame.push_back({.kind = e.type == SDL_MOUSEBUTTONDOWN ? Kind::MouseButtonDown : Kind::MouseButtonUp,
                             .device = button});
        break;
    }
    case SDL_MOUSEWHEEL: {
        if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
        // SDL marks the direction as flipped when the system has reversed the scrolling;
        // multiplying by -1 undoes that, so a flipped step of 1 is reported as -1.
        float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f;
        frame.push_back({.kind = Kind::MouseWheel,
                         .x = flip * static_cast<float>(e.wheel.x),
                         .y = flip * static_cast<float>(e.wheel.y)});
        break;
    }
    case SDL_CONTROLLERDEVICEADDED: {
        // In this event `which` is a device index, while in the removal, axis and button events it
        // is the instance id. The instance id is therefore read from the opened controller and
        // kept for later lookups.
        SDL_GameController* controller = SDL_GameControllerOpen(e.cdevice.which);
        if (!controller) break;
        int instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
        // SDL can announce a controller that is already open. Opening it again only raised SDL's
        // reference count, so closing it here drops that extra reference and the first one stays
        // valid.
        if (std::any_of(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.instance == instance; })) {
            SDL_GameControllerClose(controller);
            break;
        }
        // Takes the lowest id not in use: with pads 0 and 2 connected, the new one becomes 1. A
        // pad that is unplugged and plugged in again gets its old id back if no lower id is free
        // and no other pad has taken it.
        int id = 0;
        while (std::any_of(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.id == id; })) ++id;
        pads_.push_back({controller, instance, id});
        SDL_GameControllerType type = SDL_GameControllerGetType(controller);
        // Controllers of other makes use the Xbox names. The style travels as its enum number in
        // `value`, so PlayStation5 is sent as 2.
        JoystickStyle style = type == SDL_CONTROLLER_TYPE_PS4   ? JoystickStyle::PlayStation4
                              : type == SDL_CONTROLLER_TYPE_PS5 ? JoystickStyle::PlayStation5
                                                                : JoystickStyle::Xbox;
        // SDL may return null for either name, and a std::string must not be built from null,
        // hence the substitutes below.
        const char* name = SDL_GameControllerName(controller);
        const char* hardware = SDL_JoystickName(SDL_GameControllerGetJoystick(controller));
        frame.push_back({.kind = Kind::JoystickConnected,
                         .device = id,
                         .element = name ? name : "Gamepad",
                         .text = hardware ? hardware : "",
                         .value = static_cast<float>(style),
                         .x = 1.f});
        break;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
        auto it = std::find_if(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.instance == e.cdevice.which; });
        if (it == pads_.end()) break;
        // The event needs the id, so it is built before the entry is erased. Erasing the entry
        // frees the id for the next pad.
        frame.push_back({.kind = Kind::JoystickDisconnected, .device = it->id});
        SDL_GameControllerClose(it->controller);
        pads_.erase(it);
        break;
    }
    case SDL_CONTROLLERAXISMOTION: {
        auto it = std::find_if(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.instance == e.caxis.which; });
        if (it == pads_.end()) break;
        // SDL's axes run from -32768 to 32767. Dividing by 32767 makes the top exactly 1 but the
        // bottom slightly less than -1, which the max corrects. Triggers start at 0, so they end
        // up between 0 and 1.
        float value = std::max(-1.f, static_cast<float>(e.caxis.value) / 32767.f);
        GamepadElement element;
        switch (e.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX: element = GamepadElement::LeftStickX; break;
        // SDL's vertical axes grow downwards; ours grow upwards.
        case SDL_CONTROLLER_AXIS_LEFTY:
            element = GamepadElement::LeftStickY;
            value = -value;
            break;
        case SDL_CONTROLLER_AXIS_RIGHTX: element = GamepadElement::RightStickX; break;
        case SDL_CONTROLLER_AXIS_RIGHTY:
            element = GamepadElement::RightStickY;
            value = -value;
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT: element = GamepadElement::LeftTrigger; break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: element = GamepadElement::RightTrigger; break;
        // Leaves before `element`, which has no initial value, could be read.
        default: return;
        }
        frame.push_back({.kind = Kind::JoystickElement,
                         .device = it->id,
                         .element = InputElements::GamepadElementName(element),
                         .value = value});
        break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        auto it = std::find_if(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.instance == e.cbutton.which; });
        // Buttons share the JoystickElement kind with the axes and report 1 when pressed and 0
        // when released.
        auto element = ButtonOf(e.cbutton.button);
        if (it == pads_.end() || !element) break;
        frame.push_back({.kind = Kind::JoystickElement,
                         .device = it->id,
                         .element = InputElements::GamepadElementName(*element),
                         .value = e.type == SDL_CONTROLLERBUTTONDOWN ? 1.f : 0.f});
        break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        long long key = static_cast<long long>(e.tfinger.fingerId);
        // SDL's finger ids can be large, arbitrary numbers, so each touch gets the next small one.
        // If fingers 0 and 1 are down and 0 lifts, a new finger becomes 2, so no number is reused
        // while another finger still rests on the screen.
        if (e.type == SDL_FINGERDOWN) fingers_[key] = nextFinger_++;
        auto it = fingers_.find(key);
        // A move or lift without a known start has no number and is skipped.
        if (it == fingers_.end()) break;
        Vector2 size = ScreenSize();
        // SDL gives touch positions as fractions of the window from its top left. In a 1920 by
        // 1080 window, (0.25, 0.25) becomes x 480 and y 810.
        float x = e.tfinger.x * size.x;
        float y = (1.f - e.tfinger.y) * size.y;
        Kind kind = e.type == SDL_FINGERDOWN ? Kind::TouchDown
                    : e.type == SDL_FINGERUP ? Kind::TouchUp
                                             : Kind::TouchMove;
        frame.push_back({.kind = kind, .device = it->second, .x = x, .y = y});
        // Erased only after the event has taken its number from `it`. Once the last finger is
        // gone, numbering starts again at 0.
        if (e.type == SDL_FINGERUP) fingers_.erase(it);
        if (fingers_.empty()) nextFinger_ = 0;
        break;
    }
    default: break;
    }
}

// The first two levels drive the low and high frequency motors, the last two the left and right
// triggers. An id with no connected pad is ignored, so a call that comes after an unplug does
// nothing.
void SdlInputBackend::SetRumble(int joystickId, const std::array<float, 4>& levels) {
    auto it = std::find_if(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.id == joystickId; });
    if (it == pads_.end()) return;
    // Clamping comes before the conversion, since a level above 1 would not fit into 16 bits. A
    // level of 0.5 gives 32768.
    auto scale = [](float level) { return static_cast<Uint16>(std::lround(std::clamp(level, 0.f, 1.f) * 65535.f)); };
    // The input system ends timed pulses itself; SDL's own limit only matters for endless rumble.
    constexpr Uint32 Longest = 0xFFFF;
    // Each call replaces the rumble SDL is playing, so four zero levels stop it. The duration is
    // in milliseconds, a little over 65 seconds. The results are not checked: a pad without these
    // motors simply stays still.
    SDL_GameControllerRumble(it->controller, scale(levels[0]), scale(levels[1]), Longest);
    SDL_GameControllerRumbleTriggers(it->controller, scale(levels[2]), scale(levels[3]), Longest);
}

// Sets all three SDL states on each call, so changing modes also undoes the previous one.
// Confining needs a window and is skipped without one. A locked cursor is hidden even when
// `visible` is true.
void SdlInputBackend::SetCursor(CursorLockMode mode, bool visible) {
    SDL_SetRelativeMouseMode(mode == CursorLockMode::Locked ? SDL_TRUE : SDL_FALSE);
    if (window_) SDL_SetWindowGrab(window_, mode == CursorLockMode::Confined ? SDL_TRUE : SDL_FALSE);
    SDL_ShowCursor(visible && mode != CursorLockMode::Locked ? SDL_ENABLE : SDL_DISABLE);
}

} // namespace nh
