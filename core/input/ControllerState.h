#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputTypes.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "player/decl/PlayerMode.h"

namespace nh {
class GameObject;
class InputPlayer;
} // namespace nh

namespace OrsolinClone {

// Which kind of device the player is using: touch (the custom kind), a gamepad, or keyboard and
// mouse. Each frame it takes the kind (custom while a finger is on the screen, else the last active
// controller's type); on a change it stores it in Controller, announces it through
// Message::Input::ControllerSwapEvent (and TouchControls for touch and gamepad), shows that device's
// control hints, locks or frees the cursor and switches input player 0 between the gameplay and the
// menu categories. It also names the controls bound to an action for prompts.
//
// Switching categories runs up to twice a frame; it costs nothing when the categories already are as
// asked (the input player's enabling is idempotent and only the changed maps are touched).
class ControllerState : public nh::Component {
public:
    // The component that woke last.
    static inline nh::Ref<ControllerState> instance;
    // The current kind; the mouse until the first change. Kept across scene loads.
    static inline nh::ControllerType Controller = nh::ControllerType::Mouse;

    nh::Ref<nh::GameObject> controlMapper; // scene data; not used
    bool uiToggle = false;
    nh::Ref<nh::GameObject> selectDefault;
    nh::Ref<nh::GameObject> gamepadControls;
    nh::Ref<nh::GameObject> keyboardControls;
    // The player's mode machine (read through InputPlayerMode); scene data or found at start.
    nh::Ref<nh::Component> pStates;

    nh::ControllerType ControllerCurrent() const { return Controller; }
    void SetControllerCurrent(nh::ControllerType kind);
    static nh::ControllerInfo GetLastActiveController();

    // The first element bound to the action in input player 0's maps, upper-cased; "" when none.
    std::string GetInputName(std::string_view action, bool SkipDisabledMaps) const;
    // Every bound element of the given controller type, upper-cased, in binding order (possibly
    // none); no list at all when nothing is bound to the action.
    std::optional<std::vector<std::string>> GetAllInputNames(std::string_view action, bool SkipDisabledMaps,
                                                             nh::ControllerType type) const;

    void DefaultMaps();
    void MenuMaps();
    void DetermineMaps();
    // While photo mode runs with a pad or keys it switches the categories itself.
    bool PhotoModeOwnsMaps();
    void ControllerTypeCheck();
    void UiOn(nh::GameObject* selected);
    void UiOffCheck(OrsolinClone::PlayerMode mode);
    void DebugText();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void ReapplyNextFrame();
    bool PlayerMayMouseLook() const;
    nh::InputPlayer* InputPlayer0() const;
};

} // namespace OrsolinClone
