/*
 * Turns the back end's events into per-frame device states and passes them on to the player's
 * actions and handlers. Update drives it once a frame: it ages the old states, polls, records,
 * applies the events through ApplyEvent, and only then updates rumble, actions, controller
 * callbacks and handlers. The queries read the state that the last Update left behind. Rumble ends
 * and tap times share one clock, the realtime value given to Update.
 */
#include "engine/input/InputSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/Log.h"
#include "engine/input/InjectedInputBackend.h"
#include "engine/input/InputRecorder.h"
#include "engine/object/World.h"

namespace nh {

namespace {

// Two taps count as one multi-tap when the second begins this soon and this close to the first.
constexpr double MultiTapSeconds = 0.5;
// Example: after a tap that ended at 10.0 s, a touch starting 30 pixels away at 10.3 s has tap
// count 2, while one starting at 10.6 s has 1 again.
constexpr float MultiTapPixels = 50.f;

// Back-end values pass through here before they are stored. A NaN would survive std::clamp and
// spoil the sums of motion and wheel.
float Finite(float value) { return std::isfinite(value) ? value : 0.f; }

} // namespace

// The key states are sized from the key name table because KeyIndex results index them directly.
InputSystem::InputSystem(World& world) : backend_(std::make_unique<InjectedInputBackend>()) {
    keys_ = ButtonStates(InputElements::KeyNames().size());
    player_ = std::make_unique<InputPlayer>(*this, 0);
    // The hook goes with the world, as this system does.
    world.AddHook(FramePhase::Input,
                  [this, &world] { Update(world.clocks().realtime, world.clocks().unscaledDeltaTime); });
}

// Closes the file with its frame count. The destructor is defined here because the header only
// forward-declares InputRecorder, and the unique_ptr needs the full type to delete it.
InputSystem::~InputSystem() { StopRecording(); }

// The config is stored before the new player is built, since the player is given this system and
// starts from its maps. The new player has not seen the earlier connections, so they are announced
// to it again.
void InputSystem::SetConfig(InputConfig config) {
    config_ = std::move(config);
    player_ = std::make_unique<InputPlayer>(*this, 0);
    for (const JoystickState& joystick : joysticks_) player_->OnJoystickConnected(joystick.info.id);
}

// The cast yields null when the plugged-in back end is of another type.
InjectedInputBackend* InputSystem::injected() { return dynamic_cast<InjectedInputBackend*>(backend_.get()); }

// Null brings back an injected back end, so backend_ is never empty. The new back end does not
// know the cursor settings made so far and is told them at once.
void InputSystem::SetBackend(std::unique_ptr<InputBackend> backend) {
    backend_ = backend ? std::move(backend) : std::make_unique<InjectedInputBackend>();
    backend_->SetCursor(cursorMode_, cursorVisible_);
}

void InputSystem::Update(double realtime, float frameSeconds) {
    // A negative step means the caller gave none. Calls at 1.0 and 1.5 then give a step of 0.5,
    // and a clock that runs backwards gives 0.
    const float delta = frameSeconds >= 0 ? frameSeconds : static_cast<float>(std::max(0.0, realtime - lastRealtime_));
    lastRealtime_ = realtime;
    now_ = realtime;
    ++frame_;
    // The button states move on before the poll, so the changes set below belong to the new frame.
    // Motion and wheel are sums over one frame and restart from zero.
    keys_.NextFrame();
    mouse_.buttons.NextFrame();
    for (JoystickState& joystick : joysticks_) joystick.buttons.NextFrame();
    mouse_.delta = {};
    mouse_.wheel = {};

    // Touches that ended last frame are gone; a touch that began and ended within one frame
    // shows its end now, so its beginning was seen.
    touchStates_.erase(std::remove_if(touchStates_.begin(), touchStates_.end(),
                                      [](const TouchState& t) {
                                          return t.touch.phase == TouchPhase::Ended ||
                                                 t.touch.phase == TouchPhase::Canceled;
                                      }),
                       touchStates_.end());
    // Finishes taps that fit within one frame. A finger down at (10,10) and up at (14,10) in frame
    // 7 shows Began at (10,10) in frame 7, Ended at (14,10) with a delta of (4,0) in frame 8, and
    // is erased in frame 9.
    for (TouchState& state : touchStates_) {
        state.touch.deltaPosition = {};
        if (state.pendingUp) {
            state.touch.deltaPosition = state.pendingUpPosition - state.touch.position;
            state.touch.position = state.pendingUpPosition;
            state.touch.phase = TouchPhase::Ended;
            state.pendingUp = false;
            lastTap_ = {now_, state.touch.position, state.touch.tapCount};
        } else {
            // The default for a finger that is still down; a move event polled below changes it to
            // Moved.
            state.touch.phase = TouchPhase::Stationary;
        }
    }

    InputFrame& events = polled_; // kept from frame to frame, so polling allocates nothing
    events.clear();
    backend_->Poll(events);
    // Written before the events are applied, so a crash in an action or handler further down still
    // leaves them in the file.
    if (recorder_) recorder_->WriteFrame(events, delta);

    // Connection changes are collected here and reported after the actions are updated, so
    // callbacks see the finished state of the frame rather than one halfway through the events.
    std::vector<std::pair<ControllerInfo, bool>> changes;
    for (const InputEvent& event : events) {
        if (event.kind == InputEvent::Kind::JoystickConnected) {
            // A repeated connect event only renames the joystick, so it must not be reported as
            // new. The check has to come before ApplyEvent, which adds the joystick.
            bool known = FindJoystick(event.device) != nullptr;
            ApplyEvent(event);
            if (!known)
                changes.push_back(
                    {{ControllerType::Joystick, event.device, FindJoystick(event.device)->info.name}, true});
        } else if (event.kind == InputEvent::Kind::JoystickDisconnected) {
            // The name is read before ApplyEvent, which erases the joystick. A disconnect for an
            // unknown id is not reported.
            if (const JoystickState* joystick = FindJoystick(event.device))
                changes.push_back({{ControllerType::Joystick, event.device, joystick->info.name}, false});
            ApplyEvent(event);
        } else {
            ApplyEvent(event);
        }
    }
    // Values set since the last poll come after the polled events, in the order they were set, so
    // the last one written to an element wins. They are not part of the frame handed to the
    // recorder.
    for (auto& [element, value] : pendingCustom_)
        ApplyEvent({.kind = InputEvent::Kind::CustomElement, .element = element, .value = value});
    pendingCustom_.clear();

    // The public list is a copy without the pending-release data. Erasing keeps the order and new
    // touches go to the end, so the list stays in order of beginning.
    touches_.clear();
    for (const TouchState& state : touchStates_) touches_.push_back(state.touch);

    // Expired motors stop before the actions and handlers run, so a rumble started by a handler
    // this frame is first checked in the next Update.
    UpdateRumble();
    player_->UpdateActions();
    for (const auto& [info, connected] : changes) RaiseControllerEvent(info, connected);
    player_->DispatchHandlers();
}

// Applies one event to the raw device state. The meaning of device, x, y, value, element and text
// depends on the kind: device is a button number for the mouse, a finger id for touches and a
// joystick id for joysticks. Events that name an unknown key, button, joystick or finger change no
// device state.
void InputSystem::ApplyEvent(const InputEvent& e) {
    using Kind = InputEvent::Kind;
    switch (e.kind) {
    case Kind::KeyDown:
    case Kind::KeyUp: {
        int key = KeyIndex(e.element);
        if (key < 0) return;
        keys_.Set(static_cast<size_t>(key), e.kind == Kind::KeyDown);
        // Only presses make a device the last active one; releasing a key does not.
        if (e.kind == Kind::KeyDown) Activate(ControllerType::Keyboard, 0);
        return;
    }
    case Kind::MouseMove: mouse_.position = {Finite(e.x), Finite(e.y)}; return;
    case Kind::MouseMotion:
        // Several motion events in one frame add up, whereas a MouseMove replaces the position.
        mouse_.delta += Vector2{Finite(e.x), Finite(e.y)};
        if (e.x != 0 || e.y != 0) Activate(ControllerType::Mouse, 0);
        return;
    case Kind::MouseButtonDown:
    case Kind::MouseButtonUp:
        if (e.device < 0 || e.device >= static_cast<int>(mouse_.buttons.size())) return;
        mouse_.buttons.Set(static_cast<size_t>(e.device), e.kind == Kind::MouseButtonDown);
        if (e.kind == Kind::MouseButtonDown) Activate(ControllerType::Mouse, 0);
        return;
    case Kind::MouseWheel:
        mouse_.wheel += Vector2{Finite(e.x), Finite(e.y)};
        if (e.x != 0 || e.y != 0) Activate(ControllerType::Mouse, 0);
        return;
    case Kind::JoystickConnected: {
        // A second connect for the same id keeps the entry with its held buttons and motor levels,
        // so ids stay unique in the list.
        if (JoystickState* existing = FindJoystick(e.device)) {
            existing->info.name = e.element;
            return;
        }
        JoystickState joystick;
        joystick.info.id = e.device;
        joystick.info.name = e.element.empty() ? "Joystick" : e.element;
        joystick.info.hardwareName = e.text.empty() ? joystick.info.name : e.text;
        // For this kind x is a yes/no flag and value picks the style: 1 and 2 are the PlayStation
        // styles, and other numbers fall back to Xbox.
        joystick.info.recognized = e.x != 0;
        int style = static_cast<int>(e.value);
        joystick.info.style = style == 1   ? JoystickStyle::PlayStation4
                              : style == 2 ? JoystickStyle::PlayStation5
                                           : JoystickStyle::Xbox;
        joystick.info.assigned = true;
        joysticks_.push_back(std::move(joystick));
        player_->OnJoystickConnected(e.device);
        return;
    }
    case Kind::JoystickDisconnected: {
        if (!FindJoystick(e.device)) return;
        // The order matters: StopMotors looks the joystick up in the list, and the player is told
        // while the entry still exists. Erasing comes last.
        StopMotors(e.device);
        player_->OnJoystickDisconnected(e.device);
        joysticks_.erase(std::remove_if(joysticks_.begin(), joysticks_.end(),
                                        [&](const JoystickState& j) { return j.info.id == e.device; }),
                         joysticks_.end());
        // Falls back to the mouse so that the last active controller does not name a joystick that
        // is gone.
        if (lastActive_.type == ControllerType::Joystick && lastActive_.id == e.device)
            lastActive_ = {ControllerType::Mouse, 0, "Mouse"};
        return;
    }
    case Kind::JoystickElement: {
        JoystickState* joystick = FindJoystick(e.device);
        auto element = InputElements::FindGamepadElement(e.element);
        if (!joystick || !element) {
            // The warning is only for unknown element names, once each. The "pad:" prefix keeps
            // them apart from key names, which share the same set.
            if (!element && warnedKeys_.insert("pad:" + e.element).second)
                Log::Warning("Input: unknown gamepad element \"", e.element, "\"");
            return;
        }
        float value = Finite(e.value);
        // Sticks keep their sign, other axes run from 0 to 1, and the rest become plain on/off
        // buttons that switch at 0.5.
        if (InputElements::IsStick(*element))
            value = std::clamp(value, -1.f, 1.f);
        else if (InputElements::IsGamepadAxis(*element))
            value = std::clamp(value, 0.f, 1.f);
        else
            value = value >= 0.5f ? 1.f : 0.f;
        if (InputElements::IsGamepadAxis(*element))
            joystick->values[static_cast<size_t>(*element)] = value;
        else
            joystick->buttons.Set(static_cast<size_t>(*element), value != 0);
        // Keeps a drifting stick from taking over as the last active controller. With a dead zone
        // of 0.2, a value of -0.15 is stored but does not activate the joystick, while 0.25 does.
        float threshold = InputElements::IsGamepadAxis(*element) ? config_.joystickDeadZone : 0.5f;
        if (std::fabs(value) > threshold) Activate(ControllerType::Joystick, e.device);
        return;
    }
    case Kind::TouchDown: {
        // A finger that is already down ignores another down event. An entry that has ended does
        // not block it, so one finger id can appear twice in a frame, first ended and then begun
        // again.
        for (const TouchState& state : touchStates_)
            if (state.touch.fingerId == e.device && state.touch.phase != TouchPhase::Ended &&
                state.touch.phase != TouchPhase::Canceled)
                return;
        TouchState state;
        state.touch.fingerId = e.device;
        state.touch.phase = TouchPhase::Began;
        state.touch.position = {Finite(e.x), Finite(e.y)};
        // Time and distance are measured from where and when the last tap ended. The count grows
        // by one with each tap in the series and otherwise restarts at 1.
        bool multi = now_ - lastTap_.time <= MultiTapSeconds &&
                     Vector2::Distance(lastTap_.position, state.touch.position) <= MultiTapPixels;
        state.touch.tapCount = multi ? lastTap_.count + 1 : 1;
        touchStates_.push_back(state);
        return;
    }
    case Kind::TouchMove:
    case Kind::TouchUp:
    case Kind::TouchCancel: {
        for (TouchState& state : touchStates_) {
            Touch& touch = state.touch;
            // Skips entries of this finger that are already over or waiting for their end, so the
            // event reaches the live touch, if there is one.
            if (touch.fingerId != e.device || touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled ||
                state.pendingUp)
                continue;
            Vector2 position{Finite(e.x), Finite(e.y)};
            // The touch began in this same frame, so its end is held back for the next Update.
            // Otherwise readers of the touch list would not see the Began phase.
            if (e.kind != InputEvent::Kind::TouchMove && touch.phase == TouchPhase::Began) {
                state.pendingUp = true;
                state.pendingUpPosition = position;
                return;
            }
            // Deltas add up over the frame: moves from x 10 to 12 and then to 17 give 7.
            touch.deltaPosition += position - touch.position;
            touch.position = position;
            if (e.kind == InputEvent::Kind::TouchMove) {
                // Began outlasts a move in the same frame, so the start is still seen, though at
                // the moved position.
                if (touch.phase != TouchPhase::Began) touch.phase = TouchPhase::Moved;
            } else {
                touch.phase = e.kind == InputEvent::Kind::TouchUp ? TouchPhase::Ended : TouchPhase::Canceled;
                // Only a real release counts as a tap; a touch canceled here does not start or
                // extend a multi-tap.
                if (touch.phase == TouchPhase::Ended) lastTap_ = {now_, position, touch.tapCount};
            }
            return;
        }
        return;
    }
    case Kind::CustomElement: {
        float value = Finite(e.value);
        // The value stays until it is set again, so a touch control must write 0 when it is let
        // go. A zero does not make the custom controller active.
        custom_[e.element] = value;
        if (value != 0) Activate(ControllerType::Custom, 0);
        return;
    }
    }
}

// Ignores controllers that are disabled, and a keyboard or mouse that the player does not have.
// For a joystick the id must be connected, because its name is read without a check.
void InputSystem::Activate(ControllerType type, int id) {
    if (!IsControllerEnabled(type)) return;
    if (type == ControllerType::Keyboard && !player_->hasKeyboard()) return;
    if (type == ControllerType::Mouse && !player_->hasMouse()) return;
    std::string name = type == ControllerType::Keyboard ? "Keyboard"
                       : type == ControllerType::Mouse  ? "Mouse"
                       : type == ControllerType::Custom ? "Custom Controller"
                                                        : FindJoystick(id)->info.name;
    lastActive_ = {type, id, std::move(name)};
}

InputSystem::JoystickState* InputSystem::FindJoystick(int id) {
    for (JoystickState& joystick : joysticks_)
        if (joystick.info.id == id) return &joystick;
    return nullptr;
}

const InputSystem::JoystickState* InputSystem::FindJoystick(int id) const {
    for (const JoystickState& joystick : joysticks_)
        if (joystick.info.id == id) return &joystick;
    return nullptr;
}

// Sets one of the four motors, 0 to 3, until the absolute time `end` on the realtime clock. The
// level is limited to 0 to 1, and the back end gets all four levels at once.
void InputSystem::SetMotor(int joystickId, int motor, float level, double end) {
    JoystickState* joystick = FindJoystick(joystickId);
    if (!joystick || motor < 0 || motor > 3) return;
    joystick->motors[static_cast<size_t>(motor)] = std::clamp(Finite(level), 0.f, 1.f);
    joystick->motorEnds[static_cast<size_t>(motor)] = end;
    backend_->SetRumble(joystickId, joystick->motors);
}

void InputSystem::StopMotors(int joystickId) {
    JoystickState* joystick = FindJoystick(joystickId);
    if (!joystick) return;
    // The end times may stay as they are, because UpdateRumble only looks at motors with a level
    // above zero.
    joystick->motors = {};
    backend_->SetRumble(joystickId, joystick->motors);
}

void InputSystem::UpdateRumble() {
    for (JoystickState& joystick : joysticks_) {
        bool changed = false;
        // With an end of 12.5 the motor stops in the first Update at 12.5 or later. The back end
        // is called once per joystick, and only if a level changed.
        for (size_t m = 0; m < 4; ++m)
            if (joystick.motors[m] > 0 && now_ >= joystick.motorEnds[m]) {
                joystick.motors[m] = 0;
                changed = true;
            }
        if (changed) backend_->SetRumble(joystick.info.id, joystick.motors);
    }
}

void InputSystem::RaiseControllerEvent(const ControllerInfo& info, bool connected) {
    // A snapshot, so callbacks may add or remove callbacks.
    std::vector<Callback> snapshot = callbacks_;
    for (const Callback& callback : snapshot) {
        if (callback.connected != connected) continue;
        // An earlier callback may have removed this one, and its captures may be gone too, so it
        // is looked up again in the current list. Callbacks added meanwhile wait for the next
        // event.
        bool live =
            std::any_of(callbacks_.begin(), callbacks_.end(), [&](const Callback& c) { return c.id == callback.id; });
        if (live) callback.run(info);
    }
}

// Gives -1 for an unknown name, which callers must check before indexing. The set of names already
// warned about is mutable so that the const queries can log too.
int InputSystem::KeyIndex(std::string_view key) const {
    if (auto index = InputElements::FindKey(key)) return *index;
    if (warnedKeys_.insert(std::string(key)).second) Log::Warning("Input: unknown key \"", key, "\"");
    return -1;
}

bool InputSystem::GetKey(std::string_view key) const {
    int index = KeyIndex(key);
    return index >= 0 && keys_.held(static_cast<size_t>(index));
}

bool InputSystem::GetKeyDown(std::string_view key) const {
    int index = KeyIndex(key);
    return index >= 0 && keys_.pressed(static_cast<size_t>(index));
}

bool InputSystem::GetKeyUp(std::string_view key) const {
    int index = KeyIndex(key);
    return index >= 0 && keys_.released(static_cast<size_t>(index));
}

// Covers keys and mouse buttons only; joysticks, touches and custom elements do not count.
bool InputSystem::anyKey() const { return keys_.anyHeld() || mouse_.buttons.anyHeld(); }

bool InputSystem::anyKeyDown() const { return keys_.anyPressed() || mouse_.buttons.anyPressed(); }

// The range check matches the five buttons in MouseState, so other numbers read as not held.
bool InputSystem::GetMouseButton(int button) const {
    return button >= 0 && button < 5 && mouse_.buttons.held(static_cast<size_t>(button));
}

bool InputSystem::GetMouseButtonDown(int button) const {
    return button >= 0 && button < 5 && mouse_.buttons.pressed(static_cast<size_t>(button));
}

bool InputSystem::GetMouseButtonUp(int button) const {
    return button >= 0 && button < 5 && mouse_.buttons.released(static_cast<size_t>(button));
}

void InputSystem::SetCursorLockMode(CursorLockMode mode) {
    // The mode is kept here as well as sent on, so that SetBackend can pass it to a new back end.
    cursorMode_ = mode;
    backend_->SetCursor(cursorMode_, cursorVisible_);
}

void InputSystem::SetCursorVisible(bool visible) {
    cursorVisible_ = visible;
    backend_->SetCursor(cursorMode_, cursorVisible_);
}

std::vector<JoystickInfo> InputSystem::joysticks() const {
    std::vector<JoystickInfo> list;
    for (const JoystickState& joystick : joysticks_) list.push_back(joystick.info);
    return list;
}

// Only flips the flag. ApplyEvent goes on tracking the device, so its state is current when it is
// enabled again.
void InputSystem::SetControllerEnabled(ControllerType type, bool enabled) {
    switch (type) {
    case ControllerType::Keyboard: keyboardEnabled_ = enabled; break;
    case ControllerType::Mouse: mouseEnabled_ = enabled; break;
    case ControllerType::Joystick: joysticksEnabled_ = enabled; break;
    case ControllerType::Custom: customEnabled_ = enabled; break;
    }
}

bool InputSystem::IsControllerEnabled(ControllerType type) const {
    switch (type) {
    case ControllerType::Keyboard: return keyboardEnabled_;
    case ControllerType::Mouse: return mouseEnabled_;
    case ControllerType::Joystick: return joysticksEnabled_;
    case ControllerType::Custom: return customEnabled_;
    }
    return false;
}

// Queued rather than applied, so a value set in the middle of a frame cannot change what later
// readers see in that frame.
void InputSystem::SetCustomElement(std::string_view element, float value) {
    pendingCustom_.emplace_back(std::string(element), value);
}

// An element that has not been set reads 0. The map's transparent comparison allows the lookup
// without building a string.
float InputSystem::customElement(std::string_view element) const {
    auto it = custom_.find(element);
    return it == custom_.end() ? 0.f : it->second;
}

// Both kinds of callback share one list and one id counter. Ids are not reused, so removing an old
// id cannot hit a newer callback.
int InputSystem::OnControllerConnected(ControllerCallback callback) {
    callbacks_.push_back({nextCallbackId_, true, std::move(callback)});
    return nextCallbackId_++;
}

int InputSystem::OnControllerDisconnected(ControllerCallback callback) {
    callbacks_.push_back({nextCallbackId_, false, std::move(callback)});
    return nextCallbackId_++;
}

void InputSystem::RemoveControllerCallback(int id) {
    callbacks_.erase(
        std::remove_if(callbacks_.begin(), callbacks_.end(), [&](const Callback& c) { return c.id == id; }),
        callbacks_.end());
}

// The new recorder is opened before it replaces the old one, so a failure leaves a running
// recording going. On success the old recorder is destroyed, which closes its file with the frame
// count.
bool InputSystem::StartRecording(const std::string& path, uint64_t seed, std::string& error, const std::string& scene) {
    auto recorder = std::make_unique<InputRecorder>();
    if (!recorder->Open(path, seed, error, scene)) return false;
    recorder_ = std::move(recorder);
    return true;
}

void InputSystem::StopRecording() {
    if (recorder_) recorder_->Close();
    recorder_.reset();
}

// Reads the current value of one bound element, giving 0 for a missing joystick or a negative
// index. Held buttons read 1. `raw` only affects joystick axes, where it skips the dead zone.
float InputSystem::ElementValue(ControllerType type, int controllerId, const InputBinding& binding, bool raw) const {
    switch (type) {
    case ControllerType::Keyboard:
        return binding.elementIndex >= 0 && keys_.held(static_cast<size_t>(binding.elementIndex)) ? 1.f : 0.f;
    case ControllerType::Mouse:
        switch (static_cast<MouseElement>(binding.elementIndex)) {
        // Mouse axes are the motion summed over this frame, times the configured scale, not a
        // position. The wheel uses its vertical part, unscaled.
        case MouseElement::Horizontal: return mouse_.delta.x * config_.mouseAxisScale;
        case MouseElement::Vertical: return mouse_.delta.y * config_.mouseAxisScale;
        case MouseElement::Wheel: return mouse_.wheel.y;
        case MouseElement::LeftButton: return mouse_.buttons.held(0) ? 1.f : 0.f;
        case MouseElement::RightButton: return mouse_.buttons.held(1) ? 1.f : 0.f;
        case MouseElement::Button3: return mouse_.buttons.held(2) ? 1.f : 0.f;
        case MouseElement::Button4: return mouse_.buttons.held(3) ? 1.f : 0.f;
        case MouseElement::Button5: return mouse_.buttons.held(4) ? 1.f : 0.f;
        case MouseElement::Count: break;
        }
        return 0.f;
    case ControllerType::Joystick: {
        const JoystickState* joystick = FindJoystick(controllerId);
        if (!joystick || binding.elementIndex < 0) return 0.f;
        auto element = static_cast<GamepadElement>(binding.elementIndex);
        if (!InputElements::IsGamepadAxis(element))
            return joystick->buttons.held(static_cast<size_t>(binding.elementIndex)) ? 1.f : 0.f;
        float value = joystick->values[static_cast<size_t>(binding.elementIndex)];
        if (raw || !InputElements::IsGamepadAxis(element)) return value;
        float deadZone = config_.joystickDeadZone;
        float magnitude = std::fabs(value);
        // With a dead zone of 0.2, a value of 0.2 gives 0 and -0.6 gives -(0.6 - 0.2) / 0.8 =
        // -0.5. Stored values do not exceed 1 in size, so a dead zone of 1 returns here and the
        // division by zero below is not reached.
        if (magnitude <= deadZone) return 0.f;
        // Rescaled so the value still runs from 0 at the edge of the dead zone to 1.
        return std::copysign((magnitude - deadZone) / (1.f - deadZone), value);
    }
    case ControllerType::Custom: return customElement(binding.element);
    }
    return 0.f;
}

} // namespace nh
