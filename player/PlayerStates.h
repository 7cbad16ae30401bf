#pragma once

#include <string>

#include "core/input/PlayerInputSeams.h"
#include "engine/fsm/StateMachine.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/time/RoutineHandle.h"
#include "player/decl/PlayerMode.h"

namespace nh {
class AudioSource;
class CanvasGroup;
class GraphOwner;
class InputPlayer;
class Routine;
class Transform;
} // namespace nh

class DynamicResolution;

namespace OrsolinClone {

class pReferences;

// The player's mode machine: what the player may do at any moment. Entering and leaving a mode switches
// the body's ability flags, the look's cursor lock, the look-at interaction and its HUD, the inventory's
// flags and screen, survival ticking, the cursor, the render scale, the input-map categories and the keys
// that open and close the menu, the inventory, photo mode, the document reader and hiding.
//
// Rules callers rely on:
// - ChangeState is the announced switch: log, PlayerStateHasChangedEvent, MobileInputStateUpdate, then the
//   switch. The component's own keys, LastState, ActivateMenu and the start-up switch are silent (the
//   entries of Normal, Menu and Inventory raise MobileInputStateUpdate themselves).
// - Requesting the current mode runs its exit and entry again; LockPick has neither.
// - The climb-out from a hiding place is this component's routine: leaving Hiding by any other way ends
//   it, so it never announces Normal over a cut-scene, a trap, dialogue or death.
class PlayerStates : public nh::Component, public InputPlayerMode {
public:
    using States = PlayerMode;

    nh::Ref<pReferences> r;
    States startState = States::Normal;
    nh::Ref<nh::GraphOwner> MenuFsm;     // the pause-menu graph, ticked by hand
    nh::Ref<DynamicResolution> dynRez;   // may be empty
    nh::Ref<nh::CanvasGroup> stealthHUD; // may be empty
    bool headache = false;
    bool useVirtualMouse = false;
    nh::Ref<nh::AudioSource> hidingAudioSource;
    nh::Ref<nh::Transform> hidePt;
    nh::Ref<nh::Transform> exitPt;
    float headHeight = 0.0f;

    PlayerStates();
    ~PlayerStates() override;

    // The announced switch; also the handler of Message::PlayerStateChangeEvent.
    void ChangeState(States state);
    // The current mode; Normal before the machine has started.
    States StateCheck() const;
    PlayerMode CurrentMode() const override { return StateCheck(); }
    // Silent switch back to the previous mode (Normal after DocumentReader, or when there is none).
    void LastState();
    void ActivateMenu();
    void SetHeadache(bool flag) { headache = flag; }
    // Handler of Message::HideEnterEvent.
    void Hide(nh::Transform* hidePoint, nh::Transform* exitPoint, float headHeightWhileHidden);
    void ChangeVirtualMouseUse(bool flag) { useVirtualMouse = flag; }
    void SteamOverlay();

    // Key handlers, on the just-pressed edge of their action.
    void menuOnPressed();
    void inventoryOnPressed();
    void photoModeOnPressed();
    void menuOffPressed();
    void inventoryOffPressed();
    void photoModeOffPressed();
    void DocumentReaderOff();
    void exitPressed();

    const nh::StateMachine<States, PlayerStates>& fsm() const { return fsm_; }
    // True between the end of the settling tweens and the start of climbing out.
    bool exitKeyLive() const { return exitKey_ != 0; }
    bool climbingOut() const;

    // Mode entries and exits (bound by mode; absent ones do nothing).
    void Normal_Enter();
    void Normal_Exit();
    void ItemCutscene_Enter();
    void ItemCutscene_Exit();
    void Cutscene_Enter();
    void MousePuzzle_Enter();
    void Hiding_Enter();
    void Hiding_Exit();
    void Menu_Enter();
    void Menu_Update();
    void Menu_Exit();
    void Inventory_Enter();
    void Inventory_Exit();
    void Trapped_Enter();
    void StandFromHiding_Enter();
    void Dialogue_Enter();
    void Dialogue_Exit();
    void ArcadeGame_Enter();
    void ArcadeGame_Exit();
    void MouseLook_Enter();
    void CantMove_Enter();
    void PhotoMode_Enter();
    void PhotoMode_Exit();
    void Swimming_Enter();
    void Swimming_Exit();
    void Ladder_Enter();
    void Ladder_Exit();
    void AimDownSights_Enter();
    void AimDownSights_Exit();
    void GunReload_Enter();
    void GunReload_Exit();
    void DocumentReader_Enter();
    void DocumentReader_Exit();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

private:
    nh::InputPlayer* input() const;
    nh::Transform* playerRoot() const;
    nh::Transform* headTransform() const;
    int Attach(int& slot, const char* action, void (PlayerStates::*handler)());
    void Detach(int& slot);
    void LockDown();
    void FreeCursor();
    void RestoreInteraction();
    void SetMaps(bool defaults, bool photoMode, bool menu);
    void TickMenu();
    void SendMenuEvent(const char* name);
    void FieldOfViewTo(float value, float duration);
    nh::Routine ClimbOut();

    nh::StateMachine<States, PlayerStates> fsm_;
    int menuOnKey_ = 0, inventoryOnKey_ = 0, photoModeOnKey_ = 0;
    int menuOffKey_ = 0, inventoryOffKey_ = 0, photoModeOffKey_ = 0, documentReaderOffKey_ = 0;
    // Escape closes the ring as well: "Menu" on the gameplay maps, "MenuOff" on the menu maps.
    int inventoryEscapeKey_ = 0, inventoryMenuOffKey_ = 0;
    int exitKey_ = 0;
    nh::RoutineHandle climbOut_;
    bool leavingByClimbOut_ = false;
};

// The mode's name as scene files and logs spell it.
const char* ToString(PlayerStates::States state);

} // namespace OrsolinClone
