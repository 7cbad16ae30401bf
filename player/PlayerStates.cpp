/*
 * Runs the player's mode as a state machine whose enter and exit handlers switch the body's
 * abilities, the HUD, the cursor, the input maps, the inventory and the interaction system.
 * Requests arrive through hub events, graph operations and key handlers, and end in
 * fsm_.ChangeState, which runs the handlers. Many modes only take abilities away and do not give
 * them back on exit; Normal_Enter is the common reset that does. The other player parts are looked
 * up through r at each use, and a missing one is skipped. Key handlers live in numbered slots that
 * the modes attach on entry and detach on exit.
 */
#include "player/PlayerStates.h"

#include <string>

#include "characters/decl/FollowerSystem.h"
#include "core/hub/Message.h"
#include "core/language/LanguageController.h"
#include "core/language/LocalizerTool.h"
#include "core/platform/DynamicResolution.h"
#include "core/save/SaveFile.h"
#include "core/tables/InputNames.h"
#include "core/tables/Tags.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/graph/GraphOwner.h"
#include "engine/input/InputSystem.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/physics/CharacterController.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTweens.h"
#include "engine/time/Routine.h"
#include "engine/time/Scheduler.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TextUtil.h"
#include "flow/decl/PhotoModeManager.h"
#include "interactables/decl/RevolverInteractable.h"
#include "player/FirstPersonController.h"
#include "player/InteractionSystem.h"
#include "player/Inventory.h"
#include "player/SurvivalManager.h"
#include "player/pReferences.h"

namespace OrsolinClone {

using States = PlayerMode;
using Tessoral::Tools::Language::LanguageController;

// Graph data names the enum as the player's code spells it.
NH_REGISTER_ENUM_AS(PlayerStatesStates, PlayerMode, "PlayerStates.States", {"Normal", States::Normal},
                    {"ItemCutscene", States::ItemCutscene}, {"Cutscene", States::Cutscene},
                    {"MousePuzzle", States::MousePuzzle}, {"Hiding", States::Hiding}, {"Menu", States::Menu},
                    {"Inventory", States::Inventory}, {"Trapped", States::Trapped},
                    {"StandFromHiding", States::StandFromHiding}, {"Dialogue", States::Dialogue},
                    {"ArcadeGame", States::ArcadeGame}, {"MouseLook", States::MouseLook},
                    {"CantMove", States::CantMove}, {"PhotoMode", States::PhotoMode}, {"Swimming", States::Swimming},
                    {"Ladder", States::Ladder}, {"AimDownSights", States::AimDownSights},
                    {"GunReload", States::GunReload}, {"DocumentReader", States::DocumentReader},
                    {"LockPick", States::LockPick});

NH_REGISTER(PlayerStates, "PlayerStates")
    .Field("r", &PlayerStates::r)
    .Field("startState", &PlayerStates::startState)
    .Field("MenuFsm", &PlayerStates::MenuFsm)
    .Field("dynRez", &PlayerStates::dynRez)
    .Field("stealthHUD", &PlayerStates::stealthHUD)
    .Field("headache", &PlayerStates::headache)
    .Field("useVirtualMouse", &PlayerStates::useVirtualMouse)
    .Field("hidingAudioSource", &PlayerStates::hidingAudioSource)
    .Field("hidePt", &PlayerStates::hidePt)
    .Field("exitPt", &PlayerStates::exitPt)
    .Field("headHeight", &PlayerStates::headHeight)
    .Op("ChangeState", &PlayerStates::ChangeState)
    .Op("LastState", &PlayerStates::LastState)
    .Op("ActivateMenu", &PlayerStates::ActivateMenu)
    .Op("SetHeadache", &PlayerStates::SetHeadache)
    .Op("ChangeVirtualMouseUse", &PlayerStates::ChangeVirtualMouseUse);

namespace {

// The hiding capsule's height, and the text keys the mode machine shows.
constexpr float HidingCapsuleHeight = 0.5f;
constexpr const char* BulletsLabelGuid = "d941a98d-ffb8-4f9c-8078-f576e5a05976";
constexpr const char* HidePromptGuid = "7bd8e4e5-0bc8-40d2-b774-878382c9e063";

// Looked up at each use, never kept: the input system goes with its world, which may be torn down
// around this component.
nh::InputSystem* Input() {
    nh::World* world = nh::World::CurrentOrNull();
    return world ? &nh::InputSystem::Of(*world) : nullptr;
}

// Read from the config at each call, so a setting changed in the meantime is used by the next
// tween back to it; 70 is the default when none is saved.
float FovSetting() { return SaveFile::GetConfig().Load<float>("fovCam", 70.0f); }

} // namespace

// The switch has no default case, so compiler warnings can point out a mode added without a name.
// A value outside the enum falls through to "?".
const char* ToString(States state) {
    switch (state) {
    case States::Normal: return "Normal";
    case States::ItemCutscene: return "ItemCutscene";
    case States::Cutscene: return "Cutscene";
    case States::MousePuzzle: return "MousePuzzle";
    case States::Hiding: return "Hiding";
    case States::Menu: return "Menu";
    case States::Inventory: return "Inventory";
    case States::Trapped: return "Trapped";
    case States::StandFromHiding: return "StandFromHiding";
    case States::Dialogue: return "Dialogue";
    case States::ArcadeGame: return "ArcadeGame";
    case States::MouseLook: return "MouseLook";
    case States::CantMove: return "CantMove";
    case States::PhotoMode: return "PhotoMode";
    case States::Swimming: return "Swimming";
    case States::Ladder: return "Ladder";
    case States::AimDownSights: return "AimDownSights";
    case States::GunReload: return "GunReload";
    case States::DocumentReader: return "DocumentReader";
    case States::LockPick: return "LockPick";
    }
    return "?";
}

// Each row gives a mode, then its enter, update and exit handlers, with nullptr where there is
// nothing to run. Menu is the one mode with an update handler, since it has to drive the menu
// graph by hand.
PlayerStates::PlayerStates()
    : fsm_(*this,
           {
               {States::Normal, &PlayerStates::Normal_Enter, nullptr, &PlayerStates::Normal_Exit},
               {States::ItemCutscene, &PlayerStates::ItemCutscene_Enter, nullptr, &PlayerStates::ItemCutscene_Exit},
               {States::Cutscene, &PlayerStates::Cutscene_Enter, nullptr, nullptr},
               {States::MousePuzzle, &PlayerStates::MousePuzzle_Enter, nullptr, nullptr},
               {States::Hiding, &PlayerStates::Hiding_Enter, nullptr, &PlayerStates::Hiding_Exit},
               {States::Menu, &PlayerStates::Menu_Enter, &PlayerStates::Menu_Update, &PlayerStates::Menu_Exit},
               {States::Inventory, &PlayerStates::Inventory_Enter, nullptr, &PlayerStates::Inventory_Exit},
               {States::Trapped, &PlayerStates::Trapped_Enter, nullptr, nullptr},
               {States::StandFromHiding, &PlayerStates::StandFromHiding_Enter, nullptr, nullptr},
               {States::Dialogue, &PlayerStates::Dialogue_Enter, nullptr, &PlayerStates::Dialogue_Exit},
               {States::ArcadeGame, &PlayerStates::ArcadeGame_Enter, nullptr, &PlayerStates::ArcadeGame_Exit},
               {States::MouseLook, &PlayerStates::MouseLook_Enter, nullptr, nullptr},
               {States::CantMove, &PlayerStates::CantMove_Enter, nullptr, nullptr},
               {States::PhotoMode, &PlayerStates::PhotoMode_Enter, nullptr, &PlayerStates::PhotoMode_Exit},
               {States::Swimming, &PlayerStates::Swimming_Enter, nullptr, &PlayerStates::Swimming_Exit},
               {States::Ladder, &PlayerStates::Ladder_Enter, nullptr, &PlayerStates::Ladder_Exit},
               {States::AimDownSights, &PlayerStates::AimDownSights_Enter, nullptr, &PlayerStates::AimDownSights_Exit},
               {States::GunReload, &PlayerStates::GunReload_Enter, nullptr, &PlayerStates::GunReload_Exit},
               {States::DocumentReader, &PlayerStates::DocumentReader_Enter, nullptr,
                &PlayerStates::DocumentReader_Exit},
               // LockPick has no entry or exit: the body keeps the flags of the mode before it.
           }) {}

PlayerStates::~PlayerStates() {
    // Key handlers hold this component; none may outlive it.
    for (int* slot :
         {&menuOnKey_, &inventoryOnKey_, &photoModeOnKey_, &menuOffKey_, &inventoryOffKey_, &inventoryEscapeKey_,
          &inventoryMenuOffKey_, &photoModeOffKey_, &documentReaderOffKey_, &exitKey_})
        Detach(*slot);
    Message::SteamOverlayActivatedEvent.Remove(this, &PlayerStates::SteamOverlay);
    // The world is checked first because this component can be destroyed after its world has gone.
    if (climbOut_ && nh::World::CurrentOrNull()) nh::Scheduler::Kill(climbOut_);
}

// These hub events let other code change the mode, send the player into hiding or ask for the
// virtual mouse without holding a reference to this component.
void PlayerStates::OnEnable() {
    Message::PlayerStateChangeEvent.Add(this, &PlayerStates::ChangeState);
    Message::HideEnterEvent.Add(this, &PlayerStates::Hide);
    Message::PlayerUseVirtualMouseEvent.Add(this, &PlayerStates::ChangeVirtualMouseUse);
}

void PlayerStates::OnDisable() {
    Message::PlayerStateChangeEvent.Remove(this, &PlayerStates::ChangeState);
    Message::HideEnterEvent.Remove(this, &PlayerStates::Hide);
    Message::PlayerUseVirtualMouseEvent.Remove(this, &PlayerStates::ChangeVirtualMouseUse);
    Message::SteamOverlayActivatedEvent.Remove(this, &PlayerStates::SteamOverlay);
    Detach(photoModeOnKey_);
    Detach(menuOnKey_);
    Detach(inventoryOnKey_);
    Detach(menuOffKey_);
    Detach(inventoryOffKey_);
    Detach(inventoryEscapeKey_);
    Detach(inventoryMenuOffKey_);
}

void PlayerStates::Start() {
    // Manual mode means the menu graph advances only when this class ticks it. It is set before
    // the first mode is entered, because entering Normal or Menu already works with the graph.
    if (nh::GraphOwner* menu = MenuFsm.Get()) menu->SetUpdateMode(nh::UpdateMode::Manual);
    // Goes to the machine directly, so the starting mode is not announced through
    // PlayerStateHasChangedEvent.
    fsm_.ChangeState(startState);
    TickMenu();
}

void PlayerStates::Update() { fsm_.Update(); }

// Listeners are told before the machine moves, so a handler that calls StateCheck still sees the
// mode being left. Callers that use fsm_ directly skip both events; Normal, Menu and Inventory
// therefore raise MobileInputStateUpdate again in their own enter handlers, which keeps the touch
// controls right on either route.
void PlayerStates::ChangeState(States state) {
    nh::Log::Info("Change State: ", ToString(state));
    if (Message::PlayerStateHasChangedEvent.HasHandlers()) Message::PlayerStateHasChangedEvent.Raise(state);
    if (Message::MobileInputStateUpdate.HasHandlers()) Message::MobileInputStateUpdate.Raise(state);
    fsm_.ChangeState(state);
}

// Before Start has entered the first mode the machine has no state to report, so callers get
// Normal.
States PlayerStates::StateCheck() const { return fsm_.started() ? fsm_.state() : States::Normal; }

void PlayerStates::LastState() {
    States previous = fsm_.lastState();
    // A document is not reopened by going back. With DocumentReader, then Inventory, then
    // LastState, the player ends in Normal; with Swimming in place of DocumentReader, the player
    // would be swimming again.
    if (previous == States::DocumentReader) previous = States::Normal;
    fsm_.ChangeState(previous);
}

void PlayerStates::ActivateMenu() { fsm_.ChangeState(States::Menu); }

void PlayerStates::Hide(nh::Transform* hidePoint, nh::Transform* exitPoint, float headHeightWhileHidden) {
    // The three values must be stored before the mode changes: Hiding_Enter starts the head tween
    // with headHeight, its callback reads hidePt half a second later, and ClimbOut reads exitPt
    // when the player leaves.
    hidePt = hidePoint;
    exitPt = exitPoint;
    headHeight = headHeightWhileHidden;
    ChangeState(States::Hiding);
    nh::Log::Info(ToString(StateCheck()));
}

void PlayerStates::SteamOverlay() {
    nh::Log::Info("Steam Overlay");
    if (StateCheck() == States::Normal) fsm_.ChangeState(States::Menu);
}

// The handle can outlast the routine it names, so a non-empty handle alone does not prove that a
// climb-out is still going on.
bool PlayerStates::climbingOut() const { return climbOut_ && nh::Scheduler::IsRunning(climbOut_); }

nh::InputPlayer* PlayerStates::input() const {
    nh::InputSystem* system = Input();
    return system ? system->GetPlayer(0) : nullptr;
}

// Binds a button press to a member function and keeps the handler's id in the slot, where 0 means
// none. The old handler is detached first, so entering a mode twice leaves one handler and one
// press acts once. With no input player the slot stays 0.
int PlayerStates::Attach(int& slot, const char* action, void (PlayerStates::*handler)()) {
    Detach(slot);
    nh::InputPlayer* player = input();
    if (!player) return 0;
    // The handler captures a Ref and not a bare pointer, so a press delivered after this component
    // is gone does nothing.
    nh::Ref<PlayerStates> self(this);
    slot = player->AddInputEventHandler(
        [self, handler](const nh::InputActionEventData&) {
            if (PlayerStates* states = self.Get()) (states->*handler)();
        },
        nh::InputActionEventType::ButtonJustPressed, action);
    return slot;
}

// Calling this on an empty slot does nothing, so exit handlers, OnDisable and the destructor can
// all use it without knowing which keys are attached. The slot is cleared even when there is no
// input player, since the handler went with the input system.
void PlayerStates::Detach(int& slot) {
    if (slot == 0) return;
    if (nh::InputPlayer* player = input()) player->RemoveInputEventHandler(slot);
    slot = 0;
}

// The lock-down shared by the cut-scene modes. It leaves the look-at state alone.
void PlayerStates::LockDown() {
    // A mode that wants some of this back must set it after calling LockDown, as AimDownSights
    // does with looking and crouching and Inventory does with dropping items. Nothing here is
    // remembered for a later undo; Normal_Enter switches it all on again.
    pReferences* refs = r.Get();
    if (FirstPersonController* body = refs ? refs->firstPersonController.Get() : nullptr) {
        body->canMove = body->canJump = body->canCrouch = body->canRun = body->canMouseLook = false;
        body->CancelCrouch();
    }
    if (InteractionSystem* interaction = refs ? refs->interactionSystem.Get() : nullptr)
        interaction->UiCanvasToggle(false);
    if (Inventory* inventory = refs ? refs->inventory.Get() : nullptr) {
        inventory->cantChangeItem = true;
        inventory->canDropItem = false;
    }
    if (SurvivalManager* survival = SurvivalManager::instance.Get()) survival->PauseStats();
    if (FirstPersonController* body = refs ? refs->firstPersonController.Get() : nullptr) {
        body->canMoveNeck = false;
        body->ResetLookBehind();
    }
}

// The look's own lock flag has to be cleared as well as the system cursor: if it stayed set, the
// next look step could capture the cursor again. The direct calls below also cover a player
// without a body.
void PlayerStates::FreeCursor() {
    if (pReferences* refs = r.Get())
        if (FirstPersonController* body = refs->firstPersonController.Get()) body->mouseLook.SetCursorLock(false);
    if (nh::InputSystem* system = Input()) {
        system->SetCursorLockMode(nh::CursorLockMode::None);
        system->SetCursorVisible(true);
    }
}

// While the headache lasts, leaving the menu or entering Normal must not bring interaction back,
// so the flag decides which of the two states is restored.
void PlayerStates::RestoreInteraction() {
    pReferences* refs = r.Get();
    if (InteractionSystem* interaction = refs ? refs->interactionSystem.Get() : nullptr)
        interaction->ChangeState(headache ? InteractionSystem::States::CanNotInteract
                                          : InteractionSystem::States::CanInteract);
}

// Sets all three map groups outright, so the caller need not know what was on before. Gameplay
// uses true, false, false; a document uses false, false, true; the inventory turns all three off.
void PlayerStates::SetMaps(bool defaults, bool photoMode, bool menu) {
    nh::InputPlayer* player = input();
    if (!player) return;
    player->SetMapsEnabled(defaults, Tags::DefaultMaps);
    player->SetMapsEnabled(photoMode, Tags::PhotoModeMaps);
    player->SetMapsEnabled(menu, Tags::MenuMaps);
}

void PlayerStates::TickMenu() {
    if (nh::GraphOwner* menu = MenuFsm.Get()) menu->Tick();
}

void PlayerStates::SendMenuEvent(const char* name) {
    if (nh::GraphOwner* menu = MenuFsm.Get()) menu->SendEvent(name);
}

void PlayerStates::FieldOfViewTo(float value, float duration) {
    pReferences* refs = r.Get();
    nh::Camera* camera = refs ? refs->camera.Get() : nullptr;
    if (!camera) return;
    // Running tweens on the camera are killed first, or two would write the field of view at once.
    // Leaving ItemCutscene 0.2 s after entering it, for example, stops the 0.5 s tween to 40 and
    // starts back from the value reached.
    nh::Tweens::KillTarget(*camera);
    nh::TweenFieldOfView(*camera, value, duration);
}

namespace {

// Returns null when either the references or the body is missing, and so do the two lookups after
// it. Callers test the result and skip their step.
FirstPersonController* Body(const nh::Ref<pReferences>& r) {
    pReferences* refs = r.Get();
    return refs ? refs->firstPersonController.Get() : nullptr;
}
InteractionSystem* Interaction(const nh::Ref<pReferences>& r) {
    pReferences* refs = r.Get();
    return refs ? refs->interactionSystem.Get() : nullptr;
}
Inventory* Items(const nh::Ref<pReferences>& r) {
    pReferences* refs = r.Get();
    return refs ? refs->inventory.Get() : nullptr;
}
void SetInteraction(const nh::Ref<pReferences>& r, InteractionSystem::States state) {
    if (InteractionSystem* interaction = Interaction(r)) interaction->ChangeState(state);
}
void ShowHud(const nh::Ref<pReferences>& r, bool visible) {
    if (InteractionSystem* interaction = Interaction(r)) interaction->UiCanvasToggle(visible);
}
void SetVirtualCursor(const nh::Ref<pReferences>& r, bool visible) {
    pReferences* refs = r.Get();
    if (nh::GameObject* cursor = refs ? refs->virtualMouse.Get() : nullptr) cursor->SetActive(visible);
}
// Full means a scale of 1, used while the menu or the inventory is on screen. Otherwise the scale
// goes back to the value the component itself keeps in returnResolution.
void RenderScale(const nh::Ref<DynamicResolution>& dynRez, bool full) {
    if (DynamicResolution* resolution = dynRez.Get())
        resolution->ChangeResolution(full ? 1.0f : resolution->returnResolution);
}
void StealthAlpha(const nh::Ref<nh::CanvasGroup>& hud, float alpha) {
    if (nh::CanvasGroup* group = hud.Get()) group->alpha = alpha;
}
void SetExamineText(const nh::Ref<pReferences>& r, std::string text) {
    if (InteractionSystem* interaction = Interaction(r)) interaction->SetUiExamineText(std::move(text));
}
// Goes by the controller used last, not by which ones are connected, so a player with a pad
// plugged in who types on the keyboard does not count as a gamepad user.
bool LastControllerIsGamepad() {
    nh::InputSystem* system = Input();
    return system && system->lastActiveController().type == nh::ControllerType::Joystick;
}
// Stands up; when a ceiling refuses the stand (after hiding the capsule is still the hiding one),
// crouches instead, so that capsule, head and flags match a real posture.
void StandOrCrouch(FirstPersonController& body) {
    body.Stand();
    if (body.isCrouching) return;
    nh::CharacterController* capsule = body.characterController.Get();
    // A capsule still lower than the standing height shows that Stand did not take effect. After
    // hiding it is 0.5 high, so under a low ceiling this test holds and the player crouches.
    if (capsule && capsule->height() < body.characterControllerHeight) body.Crouch();
}

} // namespace

// Falls back to this component's own transform, so the result is never null and callers use it
// unchecked. The head has no such fallback and has to be tested.
nh::Transform* PlayerStates::playerRoot() const {
    pReferences* refs = r.Get();
    if (nh::Transform* root = refs ? refs->playerTransform.Get() : nullptr) return root;
    return &transform();
}

nh::Transform* PlayerStates::headTransform() const {
    pReferences* refs = r.Get();
    return refs ? refs->head.Get() : nullptr;
}

// Puts back what other modes switched off: movement, looking, the HUD, item changes, dropping, the
// survival stats, the input maps and the cursor lock. A new mode that changes one of these can
// rely on this reset only if it is followed by Normal; if it can lead elsewhere, its own exit
// handler must undo the change.
void PlayerStates::Normal_Enter() {
    if (Message::MobileInputStateUpdate.HasHandlers()) Message::MobileInputStateUpdate.Raise(States::Normal);
    TickMenu();
    StealthAlpha(stealthHUD, 1.0f);
    RenderScale(dynRez, false);
    SetVirtualCursor(r, false);
    // The request for a virtual mouse lasts until the next return to Normal, so it has to be made
    // again before each puzzle that needs it.
    useVirtualMouse = false;
    SetMaps(true, false, false);
    FirstPersonController* body = Body(r);
    if (body) {
        body->ReturnCrouch();
        body->canMove = body->canMouseLook = body->canJump = body->canCrouch = body->canRun = true;
    }
    ShowHud(r, true);
    if (Inventory* inventory = Items(r)) {
        inventory->cantChangeItem = false;
        inventory->canDropItem = true;
    }
    if (Message::UseDocViewerEvent.HasHandlers()) Message::UseDocViewerEvent.Raise(false);
    if (SurvivalManager* survival = SurvivalManager::instance.Get()) survival->ResumeStats();
    RestoreInteraction();
    if (body) {
        body->mouseLook.SetCursorLock(true);
        body->canMoveNeck = true;
    }
    // The overlay event and these three keys belong to Normal alone or to modes that subscribe for
    // themselves, so Normal_Exit removes all four. A key left attached would open the menu or the
    // inventory over a cut-scene.
    Message::SteamOverlayActivatedEvent.Add(this, &PlayerStates::SteamOverlay);
    Attach(photoModeOnKey_, "PhotoMode", &PlayerStates::photoModeOnPressed);
    Attach(menuOnKey_, "Menu", &PlayerStates::menuOnPressed);
    Attach(inventoryOnKey_, "Inventory", &PlayerStates::inventoryOnPressed);
}

void PlayerStates::Normal_Exit() {
    Message::SteamOverlayActivatedEvent.Remove(this, &PlayerStates::SteamOverlay);
    Detach(photoModeOnKey_);
    Detach(menuOnKey_);
    Detach(inventoryOnKey_);
}

void PlayerStates::ItemCutscene_Enter() {
    LockDown();
    // Narrows the view to 40 degrees in half a second; the exit handler returns to the saved
    // setting at the same pace.
    FieldOfViewTo(40.0f, 0.5f);
}

void PlayerStates::ItemCutscene_Exit() { FieldOfViewTo(FovSetting(), 0.5f); }

void PlayerStates::Cutscene_Enter() { LockDown(); }

void PlayerStates::MousePuzzle_Enter() {
    nh::Log::Info("Mouse Puzzle State");
    LockDown();
    // Shows the virtual cursor only if it was asked for, so useVirtualMouse must be set before the
    // mode is entered.
    SetVirtualCursor(r, useVirtualMouse);
    FreeCursor();
}

// Shrinks the player, silences the followers and then moves the player in two steps: half a second
// to lower the head, one second to slide to the hide point. The exit key is attached at the end of
// that chain, so "Action" does nothing for the first 1.5 seconds.
void PlayerStates::Hiding_Enter() {
    FirstPersonController* body = Body(r);
    if (body) {
        body->ResetLookBehind();
        // The look keeps its flag: the player looks around while hidden.
        body->canMove = body->canJump = body->canCrouch = body->canRun = false;
    }
    SetInteraction(r, InteractionSystem::States::CanNotInteract);
    pReferences* refs = r.Get();
    if (nh::CharacterController* capsule = refs ? refs->characterController.Get() : nullptr) {
        capsule->SetHeight(HidingCapsuleHeight);
        // The centre is half the height plus the skin width, which puts the capsule's bottom one
        // skin width above the root. With a skin of 0.08 the centre is at 0.33 and the bottom at
        // 0.08.
        capsule->SetCenter({0.0f, 0.5f * HidingCapsuleHeight + capsule->skinWidth(), 0.0f});
    }
    if (FollowerSystem* followers = refs ? refs->followerSystem.Get() : nullptr) followers->EveryoneStopFollowing();
    if (nh::AudioSource* rustle = hidingAudioSource.Get()) rustle->Play();
    nh::Transform* head = headTransform();
    // Any earlier head tween is stopped and head bob switched off, so that the settling tween
    // alone sets the head's height.
    if (head) nh::Tweens::KillTarget(*head);
    if (body) body->useHeadBob = false;
    if (!head) return;

    // Settle: head down, then into the hiding place; only then may "Action" climb out. Leaving Hiding
    // kills both tweens (they target the head and the player), so an early exit never attaches the key.
    nh::Ref<PlayerStates> self(this);
    nh::TweenLocalMoveY(*head, headHeight, 0.5f).OnComplete([self] {
        // Each callback resolves the Ref again, because the component may have been destroyed
        // while the tween was running.
        PlayerStates* states = self.Get();
        if (!states) return;
        nh::Transform* root = states->playerRoot();
        nh::Transform* hidePoint = states->hidePt.Get();
        if (!hidePoint) {
            nh::Log::Error("PlayerStates: no hide point to move to");
            return;
        }
        nh::TweenMove(*root, hidePoint->position(), 1.0f).OnComplete([self] {
            PlayerStates* settled = self.Get();
            if (!settled) return;
            if (nh::AudioSource* rustle = settled->hidingAudioSource.Get()) rustle->Stop();
            SetExamineText(settled->r, LocalizerTool::GetStandardCapitalization(
                                           LanguageController::GetStringForEntryByGUID(HidePromptGuid)));
            settled->Attach(settled->exitKey_, "Action", &PlayerStates::exitPressed);
        });
    });
}

// Runs however the mode is left, whether the player climbs out or a cut-scene, trap or death cuts
// in. It must therefore cope with a player who is only halfway through settling, when the exit key
// is not yet attached.
void PlayerStates::Hiding_Exit() {
    SetExamineText(r, "");
    if (nh::Transform* head = headTransform()) nh::Tweens::KillTarget(*head);
    nh::Tweens::KillTarget(*playerRoot());
    Detach(exitKey_);
    // The climb-out belongs to Hiding: left any other way (a cut-scene, a trap, dialogue, death), it
    // must not announce Normal over the new mode later.
    if (!leavingByClimbOut_ && climbOut_) {
        nh::Scheduler::Kill(climbOut_);
        climbOut_ = {};
    }
    // After a climb-out the listeners hear this a second time, since ClimbOut raised it when it
    // began about 1.5 seconds earlier.
    if (Message::HideExitEvent.HasHandlers()) Message::HideExitEvent.Raise();
}

void PlayerStates::exitPressed() {
    // A second press during a climb-out is ignored, so two routines never move the player at once.
    if (climbingOut()) return;
    climbOut_ = nh::Scheduler::RunLinked(ClimbOut(), *this, nh::Segment::Update);
}

nh::Routine PlayerStates::ClimbOut() {
    // The key goes first, so the climb-out cannot be asked for again while it runs. The mode
    // remains Hiding until the end: the move takes one second, the posture is then restored, and
    // Normal follows half a second after that.
    Detach(exitKey_);
    FirstPersonController* body = Body(r);
    if (body) body->useHeadBob = false;
    SetExamineText(r, "");
    if (Message::HideExitEvent.HasHandlers()) Message::HideExitEvent.Raise();
    if (nh::AudioSource* rustle = hidingAudioSource.Get()) rustle->Play();
    if (nh::Transform* head = headTransform()) nh::Tweens::KillTarget(*head);
    nh::Transform* root = playerRoot();
    nh::Tweens::KillTarget(*root);
    if (nh::Transform* exitPoint = exitPt.Get()) nh::TweenMove(*root, exitPoint->position(), 1.0f);
    // The wait equals the length of the move above, so the capsule grows back only once the player
    // has reached the exit point and is clear of the hiding place.
    co_await nh::WaitSeconds(1.0f);

    // Linked to this component, so `this` is alive at every step; the body may have gone.
    if (FirstPersonController* posture = Body(r)) {
        // A player who was crouching before hiding goes back to a crouch, which replaces the
        // hiding capsule; the others try to stand.
        if (posture->isCrouching)
            posture->Crouch();
        else
            StandOrCrouch(*posture);
    }
    co_await nh::WaitSeconds(0.5f);

    SetInteraction(r, InteractionSystem::States::CanInteract);
    if (nh::AudioSource* rustle = hidingAudioSource.Get()) rustle->Stop();
    // ChangeState runs Hiding_Exit while this routine is still executing. The flag tells it not to
    // kill the routine, which would otherwise be stopping itself. The handle is emptied last, so
    // climbingOut reports true until the change of mode is done.
    leavingByClimbOut_ = true;
    ChangeState(States::Normal);
    leavingByClimbOut_ = false;
    climbOut_ = {};
}

void PlayerStates::Menu_Enter() {
    if (Message::MobileInputStateUpdate.HasHandlers()) Message::MobileInputStateUpdate.Raise(States::Menu);
    RenderScale(dynRez, true);
    if (FirstPersonController* body = Body(r))
        body->canMove = body->canMouseLook = body->canJump = body->canCrouch = body->canRun = false;
    SetInteraction(r, InteractionSystem::States::CanNotInteract);
    ShowHud(r, false);
    FreeCursor();
    if (Inventory* inventory = Items(r)) inventory->cantChangeItem = true;
    if (nh::GraphOwner* menu = MenuFsm.Get()) {
        // The graph is started on first use and must be running before "MenuOn" is sent, as that
        // event is what opens the menu in it.
        if (!menu->isRunning()) {
            nh::Log::Info("@@@@@@ START BEHAVIOR");
            menu->StartGraph();
        }
        menu->SendEvent("MenuOn");
    }
    Attach(menuOffKey_, "Menu", &PlayerStates::menuOffPressed);
}

// Advances the graph once per update while the menu is open. In other modes it moves only by the
// single ticks in Start, Normal_Enter and Menu_Exit.
void PlayerStates::Menu_Update() {
    nh::GraphOwner* menu = MenuFsm.Get();
    if (!menu) return;
    if (!menu->isRunning()) nh::Log::Info("called START BEHAVIOR");
    menu->Tick();
}

void PlayerStates::Menu_Exit() {
    nh::Log::Info("Menu Exit");
    Detach(menuOffKey_);
    // Ticks before and after the event: the first lets the graph finish what it had pending, the
    // second lets it act on "MenuOff" now, because Menu_Update will not run again once the mode
    // has changed.
    TickMenu();
    SendMenuEvent("MenuOff");
    TickMenu();
    RenderScale(dynRez, false);
    RestoreInteraction();
}

void PlayerStates::Inventory_Enter() {
    StealthAlpha(stealthHUD, 0.1f);
    RenderScale(dynRez, true);
    pReferences* refs = r.Get();
    // The label is put in upper case and the count appended directly, so any space or colon
    // between them must come from the translated text. The text is written on entry only and does
    // not follow later changes.
    if (nh::Text* count = refs ? refs->bulletCountText.Get() : nullptr)
        count->SetText(nh::ToUpperText(LanguageController::GetStringForEntryByGUID(BulletsLabelGuid)) +
                       std::to_string(RevolverInteractable::Bullets));
    // Has to come before the lines that resume the stats and allow dropping, because it switches
    // both off.
    LockDown();
    nh::Log::Info("INVENTORY_ENTER");
    if (Message::MobileInputStateUpdate.HasHandlers()) Message::MobileInputStateUpdate.Raise(States::Inventory);
    if (Message::UseDocViewerEvent.HasHandlers()) Message::UseDocViewerEvent.Raise(false);
    // The stats keep running on this screen: the lock-down paused them, this resumes them.
    if (SurvivalManager* survival = SurvivalManager::instance.Get()) survival->ResumeStats();
    if (SurvivalUI* ui = refs ? refs->survivalUI.Get() : nullptr) ui->StartUI();
    if (Inventory* inventory = Items(r)) {
        // Opens the item ring: the inventory shows it on entering InventoryDisplay and closes it
        // when Inventory_Exit sends it back to Gameplay.
        inventory->ChangeState(Inventory::States::InventoryDisplay);
        inventory->canDropItem = true;
    }
    SetMaps(false, false, false);
    Attach(inventoryOffKey_, "Inventory", &PlayerStates::inventoryOffPressed);
    // Like every screen a key opens, the ring also closes with Escape (the pad's menu button).
    Attach(inventoryEscapeKey_, "Menu", &PlayerStates::inventoryOffPressed);
    Attach(inventoryMenuOffKey_, "MenuOff", &PlayerStates::inventoryOffPressed);
}

// Undoes the screen itself but not the rest of the entry: the dimmed stealth display, the input
// maps and the body's abilities wait for Normal_Enter.
void PlayerStates::Inventory_Exit() {
    nh::Log::Info("INVENTORY EXIT");
    RenderScale(dynRez, false);
    pReferences* refs = r.Get();
    if (SurvivalUI* ui = refs ? refs->survivalUI.Get() : nullptr) ui->EndUI();
    if (Inventory* inventory = Items(r)) inventory->ChangeState(Inventory::States::Gameplay);
    Detach(inventoryOffKey_);
    Detach(inventoryEscapeKey_);
    Detach(inventoryMenuOffKey_);
}

// Sets its flags one by one and does not call LockDown, because a trapped player can still look
// around and crouch, and the survival stats and the HUD are left as they were.
void PlayerStates::Trapped_Enter() {
    if (FirstPersonController* body = Body(r)) {
        body->canMove = body->canJump = false;
        body->canCrouch = body->canMouseLook = true;
    }
    SetVirtualCursor(r, false);
    useVirtualMouse = false;
    if (FirstPersonController* body = Body(r)) {
        body->mouseLook.SetCursorLock(true);
        body->canMoveNeck = false;
        body->ResetLookBehind();
    }
}

// A passing mode: its enter handler restores the posture and moves straight on to Normal, so it
// needs neither an update nor an exit handler. Scripts can use it to end hiding at once, without
// the climb-out's move and waits.
void PlayerStates::StandFromHiding_Enter() {
    if (Message::HideExitEvent.HasHandlers()) Message::HideExitEvent.Raise();
    if (FirstPersonController* body = Body(r)) StandOrCrouch(*body);
    SetInteraction(r, InteractionSystem::States::CanInteract);
    ChangeState(States::Normal);
}

void PlayerStates::Dialogue_Enter() {
    LockDown();
    SetInteraction(r, InteractionSystem::States::CanNotInteract);
    // On a pad the gameplay maps are swapped for the menu maps, so its buttons answer the dialogue
    // and do not move the player. With keyboard and mouse the maps stay as they are.
    if (LastControllerIsGamepad()) SetMaps(false, false, true);
}

void PlayerStates::Dialogue_Exit() {
    SetInteraction(r, InteractionSystem::States::CanInteract);
    if (LastControllerIsGamepad()) SetMaps(true, false, false);
}

void PlayerStates::ArcadeGame_Enter() {
    LockDown();
    if (FirstPersonController* body = Body(r)) body->MouseToggle(false);
    SetInteraction(r, InteractionSystem::States::CanNotInteract);
}

void PlayerStates::ArcadeGame_Exit() { SetInteraction(r, InteractionSystem::States::CanInteract); }

// The player stands still but can look and interact, so the HUD is shown and interaction is on.
// LockDown is not used here, as it would hide the HUD and pause the stats.
void PlayerStates::MouseLook_Enter() {
    nh::Log::Info("MouseLook_Enter");
    FirstPersonController* body = Body(r);
    if (body) {
        body->canMove = body->canJump = body->canCrouch = false;
        body->canMouseLook = true;
    }
    ShowHud(r, true);
    SetInteraction(r, InteractionSystem::States::CanInteract);
    if (body) {
        body->canMoveNeck = false;
        body->ResetLookBehind();
    }
}

void PlayerStates::CantMove_Enter() {
    LockDown();
    FreeCursor();
    // Only switched on here, never off.
    if (useVirtualMouse) SetVirtualCursor(r, true);
    SetInteraction(r, InteractionSystem::States::CanNotInteract);
}

void PlayerStates::PhotoMode_Enter() {
    LockDown();
    if (FirstPersonController* body = Body(r))
        body->canMove = body->canMouseLook = body->canJump = body->canCrouch = body->canRun = false;
    SetInteraction(r, InteractionSystem::States::CanNotInteract);
    ShowHud(r, false);
    // The same action opens and closes this mode. The two handlers use separate slots, and
    // Normal_Exit drops the opening one, so a press here can only close.
    Attach(photoModeOffKey_, "PhotoMode", &PlayerStates::photoModeOffPressed);
}

void PlayerStates::PhotoMode_Exit() { Detach(photoModeOffKey_); }

// Turns the abilities on explicitly, since the mode before may have been a cut-scene that switched
// them off. Running is the exception. The isSwimming flag tells the body which movement applies,
// and the exit handler must clear it.
void PlayerStates::Swimming_Enter() {
    FirstPersonController* body = Body(r);
    if (body) body->canMove = body->canMouseLook = body->canJump = body->canCrouch = true;
    ShowHud(r, true);
    if (body) {
        body->canRun = false;
        body->isSwimming = true;
    }
    Message::SteamOverlayActivatedEvent.Add(this, &PlayerStates::SteamOverlay);
}

void PlayerStates::Swimming_Exit() {
    if (FirstPersonController* body = Body(r)) body->isSwimming = false;
    Message::SteamOverlayActivatedEvent.Remove(this, &PlayerStates::SteamOverlay);
}

// Built like Swimming, with isUseLadder as the body's flag: the player can move, look, jump and
// crouch but not run, and the flag lasts exactly as long as the mode.
void PlayerStates::Ladder_Enter() {
    FirstPersonController* body = Body(r);
    if (body) body->canMove = body->canMouseLook = body->canJump = body->canCrouch = true;
    ShowHud(r, true);
    if (body) {
        body->canRun = false;
        body->isUseLadder = true;
    }
    Message::SteamOverlayActivatedEvent.Add(this, &PlayerStates::SteamOverlay);
}

void PlayerStates::Ladder_Exit() {
    if (FirstPersonController* body = Body(r)) body->isUseLadder = false;
    Message::SteamOverlayActivatedEvent.Remove(this, &PlayerStates::SteamOverlay);
}

void PlayerStates::AimDownSights_Enter() {
    LockDown();
    if (InteractionSystem* interaction = Interaction(r)) interaction->canZoom = false;
    // Brings the view from any zoom back to the player's setting over one second; zooming is
    // disabled just before, so it cannot start a change of its own meanwhile.
    FieldOfViewTo(FovSetting(), 1.0f);
    FirstPersonController* body = Body(r);
    if (body) {
        body->canMouseLook = body->canCrouch = true;
        body->mouseLook.SlowLook = true;
    }
    pReferences* refs = r.Get();
    nh::Transform* holder = refs ? refs->itemHolder.Get() : nullptr;
    nh::Camera* camera = refs ? refs->camera.Get() : nullptr;
    if (holder && camera) {
        // Hangs the held item on the camera, so that it follows the aim. Scale and position are
        // reset because values set under the head would be offsets from the wrong parent; the
        // local rotation is not reset.
        holder->SetParent(&camera->transform(), false);
        holder->SetLocalScale(nh::Vector3::one());
        holder->SetLocalPosition(nh::Vector3::zero());
    }
}

// Mirrors the entry: zoom returns, slow look ends and the item holder goes back under the head
// with the same reset. If either transform is missing, the holder stays where it is.
void PlayerStates::AimDownSights_Exit() {
    FieldOfViewTo(FovSetting(), 1.0f);
    if (InteractionSystem* interaction = Interaction(r)) interaction->canZoom = true;
    if (FirstPersonController* body = Body(r)) body->mouseLook.SlowLook = false;
    pReferences* refs = r.Get();
    nh::Transform* holder = refs ? refs->itemHolder.Get() : nullptr;
    nh::Transform* head = headTransform();
    if (holder && head) {
        holder->SetParent(head, false);
        holder->SetLocalScale(nh::Vector3::one());
        holder->SetLocalPosition(nh::Vector3::zero());
    }
}

void PlayerStates::GunReload_Enter() {
    LockDown();
    // Reloading is done with the cursor, so it is shown whatever useVirtualMouse says, and the
    // exit handler hides it again.
    SetVirtualCursor(r, true);
    FreeCursor();
}

void PlayerStates::GunReload_Exit() { SetVirtualCursor(r, false); }

void PlayerStates::DocumentReader_Enter() {
    LockDown();
    SetInteraction(r, InteractionSystem::States::CanNotInteract);
    pReferences* refs = r.Get();
    if (nh::GameObject* viewer = refs ? refs->documentViewUI.Get() : nullptr) viewer->SetActive(true);
    // Only the menu maps stay on, and "Menu" closes the document. The exit handler leaves the maps
    // alone; Normal_Enter, where that key leads, turns the gameplay maps back on.
    SetMaps(false, false, true);
    Attach(documentReaderOffKey_, "Menu", &PlayerStates::DocumentReaderOff);
}

void PlayerStates::DocumentReader_Exit() {
    pReferences* refs = r.Get();
    if (nh::GameObject* viewer = refs ? refs->documentViewUI.Get() : nullptr) viewer->SetActive(false);
    Detach(documentReaderOffKey_);
}

void PlayerStates::menuOnPressed() {
    nh::Log::Info("Menu Pressed");
    fsm_.ChangeState(States::Menu);
}

void PlayerStates::inventoryOnPressed() {
    nh::Log::Info("INVENTORY RPESSED");
    InteractionSystem* interaction = Interaction(r);
    // The press is ignored while the HUD is hidden, which keeps the inventory shut when a script
    // has taken the screen without changing the mode.
    if (interaction && interaction->IsUICanvasActive()) fsm_.ChangeState(States::Inventory);
}

void PlayerStates::photoModeOnPressed() {
    PhotoModeManager* photo = PhotoModeManager::instance.Get();
    // The mode changes only when photo mode exists and is unlocked; otherwise the player would be
    // locked down with no photo camera to use.
    if (!photo || !photo->isUnlocked) return;
    // The mode changes first, so the player's controls are already off when the photo manager
    // starts. Leaving follows the same order, mode first and manager second.
    fsm_.ChangeState(States::PhotoMode);
    photo->SetPhotoMode(true);
}

void PlayerStates::photoModeOffPressed() {
    PhotoModeManager* photo = PhotoModeManager::instance.Get();
    if (!photo) return;
    fsm_.ChangeState(States::Normal);
    photo->SetPhotoMode(false);
}

void PlayerStates::menuOffPressed() {
    nh::Log::Info("Menu Off Pressed");
    // Sent here and again by the Menu exit: the menu graph hears "MenuOff" twice.
    SendMenuEvent("MenuOff");
    ChangeState(States::Normal);
}

// Serves all three closing keys. It goes to the machine directly, so PlayerStateHasChangedEvent is
// not raised; the touch controls still hear of the change from Normal_Enter.
void PlayerStates::inventoryOffPressed() { fsm_.ChangeState(States::Normal); }

void PlayerStates::DocumentReaderOff() { ChangeState(States::Normal); }

} // namespace OrsolinClone
