/*
 * Routes map requests, device changes and two function keys for menus. A routine begun in Start
 * runs currentControllerUpdate, which passes a new device on to ControllerSwap; SwapMap enters the
 * same method after changing the categories. Both paths depend on currentMap, controllerCurrent
 * and selectButton, so these must be up to date before ControllerSwap or selectUiButton is called.
 */
#include "core/input/InputRouter.h"

#include "core/hub/Message.h"
#include "core/toolkit/TickUtil.h"
#include "engine/input/InputSystem.h"
#include "engine/object/GameObject.h"
#include "engine/object/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Scheduler.h"
#include "engine/ui/EventSystem.h"

namespace Manager {

NH_REGISTER(InputRouter, "InputRouter")
    .Field("canToggleVideoFormat", &InputRouter::canToggleVideoFormat)
    .Field("selectButton", &InputRouter::selectButton)
    .Op("selectUiButton", &InputRouter::selectUiButton)
    .Op("ControllerSwap", &InputRouter::ControllerSwap);

void InputRouter::OnEnable() {
    Message::Input::SwapMapEvent.Add(this, &InputRouter::SwapMap);
    Message::Input::SelectButtonSetEvent.Add(this, &InputRouter::SelectUiButton);
}

void InputRouter::OnDisable() {
    Message::Input::SwapMapEvent.Remove(this, &InputRouter::SwapMap);
    Message::Input::SelectButtonSetEvent.Remove(this, &InputRouter::SelectUiButton);
}

void InputRouter::Start() {
    // Sets the mode already in force, which brings the cursor's visibility in line with it.
    SetCursorState(cursorState());
    // The device check pauses while the router is disabled and ends with its object.
    nh::Scheduler::Run(TickUtil::Update([this] { currentControllerUpdate(); }, *this), "InputRouter");
}

void InputRouter::Update() {
    nh::InputSystem& input = nh::InputSystem::Of(world());
    if (input.GetKeyDown("F5") && canToggleVideoFormat) Message::Config::VideoFormatNext.Raise();
    if (input.GetKeyDown("F6")) Message::Config::CrtToggleEvent.Raise();
}

nh::CursorLockMode InputRouter::cursorState() const { return nh::InputSystem::Of(world()).cursorLockMode(); }

void InputRouter::SetCursorState(nh::CursorLockMode mode) {
    nh::InputSystem& input = nh::InputSystem::Of(world());
    switch (mode) {
    case nh::CursorLockMode::None:
    case nh::CursorLockMode::Locked:
    case nh::CursorLockMode::Confined: input.SetCursorVisible(mode != nh::CursorLockMode::Locked); break;
    }
    input.SetCursorLockMode(mode);
}

void InputRouter::currentControllerUpdate() {
    controllerCheck = nh::InputSystem::Of(world()).lastActiveController().type;
    if (controllerCheck == controllerCurrent) return;
    // Listeners run before controllerCurrent changes and would still read the old kind from it;
    // ControllerSwap below needs the new one.
    Message::Input::ControllerSwapEvent.Raise(controllerCheck);
    controllerCurrent = controllerCheck;
    ControllerSwap();
}

void InputRouter::ControllerSwap() {
    // During gameplay a device change leaves the cursor and selection as SwapMap set them. Every
    // other map, Off included, goes on.
    if (currentMap == InputNames::Maps::Default) return;
    if (controllerCurrent == nh::ControllerType::Mouse) {
        SetCursorState(nh::CursorLockMode::None);
        nh::EventSystem::Of(world()).SetSelectedGameObject(nullptr);
    } else {
        SetCursorState(nh::CursorLockMode::Locked);
        selectUiButton();
    }
}

// The button is stored even when the mouse is in use, so a later change to a pad or keys can
// select it.
void InputRouter::SelectUiButton(nh::GameObject* button) {
    selectButton = button;
    selectUiButton();
}

void InputRouter::selectUiButton() {
    if (controllerCurrent == nh::ControllerType::Mouse) return;
    nh::EventSystem& events = nh::EventSystem::Of(world());
    // Clearing first makes even a repeat of the same button go from nothing to selected.
    events.SetSelectedGameObject(nullptr);
    events.SetSelectedGameObject(selectButton.Get());
}

void InputRouter::SwapMap(InputNames::Maps map, nh::GameObject* first) {
    nh::InputPlayer& player = nh::InputSystem::Of(world()).player();
    // Everything is disabled first, so at most the requested category ends up enabled; Off stops
    // there. Default also locks the cursor, forgets the button and returns without using first.
    player.SetAllMapsEnabled(false);
    if (map == InputNames::Maps::Off) {
        currentMap = InputNames::Maps::Off;
    } else {
        player.SetMapsEnabled(true, InputNames::Name(map));
        currentMap = map;
        if (map == InputNames::Maps::Default) {
            SetCursorState(nh::CursorLockMode::Locked);
            nh::EventSystem::Of(world()).SetSelectedGameObject(nullptr);
            selectButton = nullptr;
            return;
        }
    }
    // The old selection is applied before the new one is taken (the device's rules first), as menus
    // expect.
    ControllerSwap();
    // With a pad, A remembered and B passed in, ControllerSwap selects A and this then selects B.
    // With the mouse, B is only remembered.
    selectButton = first;
    selectUiButton();
}

} // namespace Manager
