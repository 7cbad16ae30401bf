/*
 * Polls the device in use every frame and keeps the control hints, cursor, menu selection and
 * input map categories in line with it. Update runs ControllerTypeCheck, which on a change goes
 * through SetControllerCurrent and then raises the swap event; changed or not, DetermineMaps
 * follows and picks menu or gameplay maps from uiToggle, Controller and photo mode. UiOn and
 * UiOffCheck arrive as messages, flip uiToggle at once and leave maps and cursor to
 * ReapplyNextFrame. Controller is static, so every instance reads and writes the same value.
 */
#include "core/input/ControllerState.h"

#include <cctype>

#include "core/hub/Message.h"
#include "core/input/MobileController.h"
#include "core/input/PlayerInputSeams.h"
#include "core/modes/PhotoModeControl.h"
#include "core/platform/PlatformStartUp.h"
#include "core/tables/Tags.h"
#include "core/toolkit/Delay.h"
#include "engine/base/Log.h"
#include "engine/base/StaticResets.h"
#include "engine/input/InputSystem.h"
#include "engine/object/GameObject.h"
#include "engine/object/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/EventSystem.h"

NH_STATIC_RESTORE(ControllerState, Session, OrsolinClone::ControllerState::instance,
                  OrsolinClone::ControllerState::Controller);

namespace OrsolinClone {

NH_REGISTER(ControllerState, "ControllerState")
    .Field("controlMapper", &ControllerState::controlMapper)
    .Field("selectDefault", &ControllerState::selectDefault)
    .Field("gamepadControls", &ControllerState::gamepadControls)
    .Field("keyboardControls", &ControllerState::keyboardControls)
    .Field("pStates", &ControllerState::pStates)
    .Op("DefaultMaps", &ControllerState::DefaultMaps)
    .Op("MenuMaps", &ControllerState::MenuMaps)
    .Op("DetermineMaps", &ControllerState::DetermineMaps)
    .Op("ControllerTypeCheck", &ControllerState::ControllerTypeCheck)
    .Op("UiOn", &ControllerState::UiOn)
    .Op("DebugText", &ControllerState::DebugText);

namespace {

std::string Upper(std::string text) {
    // toupper is undefined for negative values other than EOF, so a char has to pass through
    // unsigned char first.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

const char* YesNo(bool value) { return value ? "Yes" : "No"; }

// Null when no world is current, so callers test the result before they touch the input system.
nh::InputSystem* Input() {
    nh::World* world = nh::World::CurrentOrNull();
    return world ? &nh::InputSystem::Of(*world) : nullptr;
}

nh::EventSystem* Events() {
    nh::World* world = nh::World::CurrentOrNull();
    return world ? &nh::EventSystem::Of(*world) : nullptr;
}

} // namespace

void ControllerState::Awake() { instance = this; }

// Clears instance only while it still points here: if A wakes, then B, and A is destroyed
// afterwards, instance keeps B.
void ControllerState::OnDestroy() {
    if (instance.Get() == this) instance = nullptr;
}

void ControllerState::OnEnable() {
    Message::Input::UiOnSelectDefault.Add(this, &ControllerState::UiOn);
    Message::PlayerStateHasChangedEvent.Add(this, &ControllerState::UiOffCheck);
}

void ControllerState::OnDisable() {
    Message::Input::UiOnSelectDefault.Remove(this, &ControllerState::UiOn);
    Message::PlayerStateHasChangedEvent.Remove(this, &ControllerState::UiOffCheck);
}

void ControllerState::Start() {
    // Scene data wins; the search by name runs only for an empty pStates. If it finds nothing,
    // pStates stays null: DetermineMaps then leaves uiToggle alone and PlayerMayMouseLook answers
    // false.
    if (!pStates) {
        if (nh::GameObject* playerObject = nh::GameObject::Find("Player"))
            if (auto* mode = playerObject->GetComponent<InputPlayerMode>())
                pStates = dynamic_cast<nh::Component*>(mode);
    }
    // Cleared before the ControllerTypeCheck below, so a device change found there leaves the
    // event system's selection and buttons alone.
    uiToggle = false;
    if (nh::InputSystem* input = Input()) {
        input->SetControllerEnabled(nh::ControllerType::Mouse, true);
        input->SetControllerEnabled(nh::ControllerType::Keyboard, true);
        input->player().AssignMouse(true);
        input->player().AssignKeyboard(true);
    }
    if (nh::EventSystem* events = Events()) events->processMouse = true; // touches are always processed
    DefaultMaps();
    DebugText();
    ControllerTypeCheck();
}

void ControllerState::Update() {
    ControllerTypeCheck();
    if (!MobileController::isTouchControls) DetermineMaps();
}

nh::ControllerInfo ControllerState::GetLastActiveController() {
    nh::InputSystem* input = Input();
    return input ? input->lastActiveController() : nh::ControllerInfo{};
}

nh::InputPlayer* ControllerState::InputPlayer0() const {
    nh::InputSystem* input = Input();
    return input ? &input->player() : nullptr;
}

// With Controller at Mouse, a finger on a mobile screen makes seen Custom and the change branch
// runs once. While the finger stays down, later frames find seen equal to Controller and go
// straight to DetermineMaps.
void ControllerState::ControllerTypeCheck() {
    nh::InputSystem* input = Input();
    nh::ControllerType seen = GetLastActiveController().type;
    if (MobileController::IsMobile() && input && input->touchCount() > 0) seen = nh::ControllerType::Custom;
    if (seen != Controller) {
        SetControllerCurrent(seen);
        // Raised after SetControllerCurrent, so a listener that reads Controller already gets the
        // new kind.
        Message::Input::ControllerSwapEvent.Raise(seen);
        // Photo mode keeps its own categories through a change of device, as DetermineMaps does.
        if (seen != nh::ControllerType::Joystick && !PhotoModeOwnsMaps()) DefaultMaps();
    }
    DetermineMaps();
}

// Enabling a category only sets flags on the maps that belong to it, so these run every frame at no
// cost beyond a short walk over the maps.
void ControllerState::DefaultMaps() {
    nh::InputPlayer* player = InputPlayer0();
    if (!player) return;
    // The swap case turns "Default" off before the enable below, so the enable has the last word
    // on any map that both calls touch.
    if (PlatformStartUp::EnterButtonSwap) player->SetMapsEnabled(false, "Default");
    player->SetMapsEnabled(true, Tags::DefaultMaps);
    player->SetMapsEnabled(false, Tags::PhotoModeMaps);
    player->SetMapsEnabled(false, Tags::MenuMaps);
}

void ControllerState::MenuMaps() {
    nh::InputPlayer* player = InputPlayer0();
    if (!player) return;
    if (PlatformStartUp::EnterButtonSwap) player->SetMapsEnabled(false, "Default");
    player->SetMapsEnabled(false, Tags::DefaultMaps);
    player->SetMapsEnabled(false, Tags::PhotoModeMaps);
    player->SetMapsEnabled(true, Tags::MenuMaps);
}

// False under touch controls even while photo mode is active, so DetermineMaps goes on choosing
// the categories there.
bool ControllerState::PhotoModeOwnsMaps() {
    return !MobileController::isTouchControls && PhotoModeControl::ActiveIn(world());
}

void ControllerState::DetermineMaps() {
    // Photo mode owns the categories while it runs with a pad or keys; a world without photo mode never
    // gets here.
    if (PhotoModeOwnsMaps()) return;
    // Normal mode means no menu is open, whatever the last message said. The cast gives null for
    // an empty pStates or a component that is no InputPlayerMode, and uiToggle then stands.
    if (const auto* mode = dynamic_cast<const InputPlayerMode*>(pStates.Get()))
        if (mode->CurrentMode() == PlayerMode::Normal) uiToggle = false;
    // Menu maps need both an open interface and a gamepad. With keyboard, mouse or touch the
    // gameplay maps stay enabled while a menu is up.
    if (uiToggle && Controller == nh::ControllerType::Joystick)
        MenuMaps();
    else
        DefaultMaps();
}

bool ControllerState::PlayerMayMouseLook() const {
    nh::Component* states = pStates.Get();
    if (!states) return false;
    // The body sits on the player object (the mode machine's object) or below it.
    const auto* body = states->gameObject().GetComponentInChildren<InputPlayerBody>(true);
    return body && body->MouseLookAllowed();
}

void ControllerState::SetControllerCurrent(nh::ControllerType kind) {
    Controller = kind;
    nh::InputSystem* input = Input();
    // The hints work as a pair: if either object is missing, neither is switched. Both are hidden
    // first so that each case below has to show just its own.
    const bool hints = gamepadControls && keyboardControls;
    if (hints) {
        gamepadControls->SetActive(false);
        keyboardControls->SetActive(false);
    }
    switch (kind) {
    case nh::ControllerType::Joystick:
        if (hints) gamepadControls->SetActive(true);
        if (input) {
            input->SetCursorLockMode(nh::CursorLockMode::Locked);
            input->SetCursorVisible(false);
        }
        Message::Input::TouchControls.Raise(false);
        break;
    // Touch shows the keyboard hint object and leaves the cursor as it was.
    case nh::ControllerType::Custom:
        if (hints) keyboardControls->SetActive(true);
        Message::Input::TouchControls.Raise(true);
        break;
    // This branch can free the cursor but never locks it: when the player's body allows mouse
    // look, lock mode and visibility stay as they were.
    case nh::ControllerType::Keyboard:
    case nh::ControllerType::Mouse:
        if (hints) keyboardControls->SetActive(true);
        // Photo mode's camera looks with the mouse and its own switch frees the cursor for the interface.
        if ((!pStates || !PlayerMayMouseLook()) && !PhotoModeOwnsMaps() && input) {
            input->SetCursorLockMode(nh::CursorLockMode::None);
            input->SetCursorVisible(true);
        }
        break;
    }
    // Only an open interface has its selection changed. A gamepad needs a selected element to
    // navigate from, while the other kinds drop the selection and the submit button; cancelButton
    // keeps its last value.
    if (uiToggle) {
        if (nh::EventSystem* events = Events()) {
            if (kind == nh::ControllerType::Joystick) {
                events->SetSelectedGameObject(selectDefault.Get());
                events->submitButton = "Action";
                events->cancelButton = "UICancel";
            } else {
                events->SetSelectedGameObject(nullptr);
                events->submitButton.clear();
            }
        }
    }
}

// Holds a Ref instead of a bare this, because the component may be destroyed before the next
// frame; the callback then does nothing. Controller is read when the callback runs, so a device
// change in between is respected.
void ControllerState::ReapplyNextFrame() {
    nh::Ref<ControllerState> self(this);
    Delay::OneFrame([self] {
        ControllerState* state = self.Get();
        if (!state) return;
        state->SetControllerCurrent(Controller);
        state->DetermineMaps();
    });
}

// The selection is only stored here; SetControllerCurrent applies it a frame later, and only if
// uiToggle is still set and the device is a gamepad.
void ControllerState::UiOn(nh::GameObject* selected) {
    selectDefault = selected;
    uiToggle = true;
    ReapplyNextFrame();
}

// The new mode is ignored: any change of player state closes the interface. With uiToggle false
// the delayed SetControllerCurrent skips the selection, so it is cleared here at once.
void ControllerState::UiOffCheck(PlayerMode) {
    uiToggle = false;
    ReapplyNextFrame();
    if (nh::EventSystem* events = Events()) events->SetSelectedGameObject(nullptr);
}

std::string ControllerState::GetInputName(std::string_view action, bool SkipDisabledMaps) const {
    nh::InputPlayer* player = InputPlayer0();
    if (!player) return {};
    const std::vector<nh::BoundElement> elements = player->ElementMapsWithAction(action, SkipDisabledMaps);
    return elements.empty() ? std::string() : Upper(elements.front().elementIdentifierName);
}

std::optional<std::vector<std::string>>
ControllerState::GetAllInputNames(std::string_view action, bool SkipDisabledMaps, nh::ControllerType type) const {
    nh::InputPlayer* player = InputPlayer0();
    if (!player) return std::nullopt;
    const std::vector<nh::BoundElement> elements = player->ElementMapsWithAction(action, SkipDisabledMaps);
    // Tested before the filter by type: an action bound to one key gives an empty list for
    // Joystick, while an unbound action gives nullopt, as does a missing input player.
    if (elements.empty()) return std::nullopt;
    std::vector<std::string> names;
    for (const nh::BoundElement& element : elements)
        if (element.controllerType == type) names.push_back(Upper(element.elementIdentifierName));
    return names;
}

void ControllerState::DebugText() {
    nh::InputSystem* input = Input();
    if (!input) return;
    const std::vector<nh::JoystickInfo> joysticks = input->joysticks();
    std::string text = std::to_string(joysticks.size()) + " joysticks attached.";
    for (size_t i = 0; i < joysticks.size(); ++i) {
        const nh::JoystickInfo& joystick = joysticks[i];
        text += "\n[" + std::to_string(i) + "] Joystick: " + joystick.name +
                "\nHardware Name: " + joystick.hardwareName + "\nIs Recognized: " + YesNo(joystick.recognized) +
                "\nIs Assigned: " + YesNo(joystick.assigned);
    }
    const nh::InputPlayer& player = input->player();
    text += "\nPlayerId = " + std::to_string(player.id()) + " is assigned " +
            std::to_string(player.joystickIds().size()) + " joysticks.";
    // The player holds joystick ids, while the [0], [1] printed above are list positions, so each
    // id is looked up in the list. An id with no attached joystick adds no lines.
    for (int id : player.joystickIds())
        for (const nh::JoystickInfo& joystick : joysticks)
            if (joystick.id == id)
                text += "\nJoystick: " + joystick.name + "\nIs Recognized: " + YesNo(joystick.recognized);
    nh::Log::Info(text);
}

} // namespace OrsolinClone
