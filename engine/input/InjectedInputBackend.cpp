/*
 * Stands in for real devices: the helper calls pack their arguments into InputEvents and push them
 * onto one queue, and Poll hands that queue to the frame in call order. Nothing reaches the frame
 * before the next Poll. Output goes the other way, with rumble and cursor requests stored in
 * public members for the caller to inspect.
 */
#include "engine/input/InjectedInputBackend.h"

namespace nh {

using Kind = InputEvent::Kind;

void InjectedInputBackend::Poll(InputFrame& frame) {
    // Appends, so events already in the frame stay ahead of these.
    for (InputEvent& event : queued_) frame.push_back(std::move(event));
    // The moved-from events still sit in the queue, so without this the next poll would deliver
    // them again.
    queued_.clear();
}

void InjectedInputBackend::SetRumble(int joystickId, const std::array<float, 4>& levels) {
    rumbleCalls.push_back({joystickId, levels});
}

void InjectedInputBackend::SetCursor(CursorLockMode mode, bool visible) {
    // Only the latest request is kept, unlike rumble, where each call adds an entry.
    cursorMode = mode;
    cursorVisible = visible;
}

void InjectedInputBackend::KeyDown(std::string key) { Push({.kind = Kind::KeyDown, .element = std::move(key)}); }
void InjectedInputBackend::KeyUp(std::string key) { Push({.kind = Kind::KeyUp, .element = std::move(key)}); }
void InjectedInputBackend::MouseMove(Vector2 position) {
    Push({.kind = Kind::MouseMove, .x = position.x, .y = position.y});
}
void InjectedInputBackend::MouseMotion(Vector2 delta) { Push({.kind = Kind::MouseMotion, .x = delta.x, .y = delta.y}); }
void InjectedInputBackend::MouseButton(int button, bool down) {
    // The button number travels in the device field; element stays unset.
    Push({.kind = down ? Kind::MouseButtonDown : Kind::MouseButtonUp, .device = button});
}
void InjectedInputBackend::MouseWheel(float steps) { Push({.kind = Kind::MouseWheel, .y = steps}); }
void InjectedInputBackend::ConnectJoystick(int id, std::string name, JoystickStyle style, bool recognized) {
    // The name is copied into both element and text; style and recognized travel as floats, so
    // recognized arrives as x = 1 or 0.
    Push({.kind = Kind::JoystickConnected,
          .device = id,
          .element = name,
          .text = name,
          .value = static_cast<float>(style),
          .x = recognized ? 1.f : 0.f});
}
void InjectedInputBackend::DisconnectJoystick(int id) { Push({.kind = Kind::JoystickDisconnected, .device = id}); }
void InjectedInputBackend::JoystickElement(int id, std::string element, float value) {
    Push({.kind = Kind::JoystickElement, .device = id, .element = std::move(element), .value = value});
}
void InjectedInputBackend::TouchDown(int finger, Vector2 position) {
    Push({.kind = Kind::TouchDown, .device = finger, .x = position.x, .y = position.y});
}
void InjectedInputBackend::TouchMove(int finger, Vector2 position) {
    Push({.kind = Kind::TouchMove, .device = finger, .x = position.x, .y = position.y});
}
void InjectedInputBackend::TouchUp(int finger, Vector2 position) {
    Push({.kind = Kind::TouchUp, .device = finger, .x = position.x, .y = position.y});
}
void InjectedInputBackend::CustomElement(std::string element, float value) {
    Push({.kind = Kind::CustomElement, .element = std::move(element), .value = value});
}

} // namespace nh
