#pragma once

#include "core/tables/InputNames.h"
#include "engine/input/InputTypes.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/time/RoutineHandle.h"

namespace nh {
class GameObject;
}

namespace Manager {

// Keeps one map category of input player 0 enabled at a time on request (Message::Input::SwapMapEvent),
// keeps the cursor and the selected menu element in line with the device in use, announces device
// changes of its own and turns F5 and F6 into the video-format and CRT-filter events. It works beside
// ControllerState and leaves ControllerState::Controller alone; where both are in a scene, both raise
// ControllerSwapEvent.
class InputRouter : public nh::Component {
public:
    bool canToggleVideoFormat = true;
    nh::RoutineHandle selectUiButtonCoroutine; // not used
    InputNames::Maps currentMap = InputNames::Maps::Default;
    nh::Ref<nh::GameObject> selectButton;
    nh::ControllerType controllerCheck = nh::ControllerType::Keyboard;
    // The kind this router last announced; the keyboard at first, so the first frame with a mouse or
    // a pad announces it.
    nh::ControllerType controllerCurrent = nh::ControllerType::Keyboard;

    void SwapMap(InputNames::Maps map, nh::GameObject* first);
    void SelectUiButton(nh::GameObject* button);
    void selectUiButton();
    void ControllerSwap();
    void currentControllerUpdate();

    nh::CursorLockMode cursorState() const;
    // Shows the cursor exactly when it is not locked, then sets the lock mode.
    void SetCursorState(nh::CursorLockMode mode);

protected:
    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace Manager
