/*
 * Runs the on-screen touch controls in two halves: events switch what is shown, and Update polls
 * what changes from frame to frame. Awake subscribes to the message hub, finds the player's parts
 * and reapplies the touch state and layout kept in statics; OnDestroy takes the subscriptions
 * back. A mode message sets the button sets of both layouts from the TouchLayouts tables, while
 * SetControlMode activates one of the two holders. Update publishes the look drag, watches for a
 * double tap and picks the action or grab button from what the player holds and looks at.
 */
#include "core/input/MobileController.h"

#include <array>

#include "core/audio/AudioSourceRandom.h"
#include "core/haptics/VibrationManager.h"
#include "core/hub/Message.h"
#include "core/input/FixedTouchField.h"
#include "core/input/PlayerInputSeams.h"
#include "core/input/TouchLayouts.h"
#include "core/language/LanguageController.h"
#include "engine/base/StaticResets.h"
#include "engine/input/InputSystem.h"
#include "engine/object/GameObject.h"
#include "engine/object/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Routine.h"
#include "engine/time/Scheduler.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TextUtil.h"
#include "engine/ui/Toggle.h"

NH_STATIC_RESTORE(MobileController, Session, MobileController::instance, MobileController::swipex,
                  MobileController::swipey, MobileController::Grab, MobileController::IsRunning,
                  MobileController::isCrouching, MobileController::isTouchControls, MobileController::VHSMode);

using OrsolinClone::PlayerMode;

// Runtime state (cg, canvas, photoMode, dialogueMode, the jump-block handle) stays out of this
// table: Awake, the mode changes and ActionBlockJump fill it.
NH_REGISTER(MobileController, "MobileController")
    .Field("pStates", &MobileController::pStates)
    .Field("inv", &MobileController::inv)
    .Field("interact", &MobileController::interact)
    .Field("player", &MobileController::player)
    .Field("EmulationHolder", &MobileController::EmulationHolder)
    .Field("VHSHolder", &MobileController::VHSHolder)
    .Field("StaticOverlay", &MobileController::StaticOverlay)
    .Field("Dialogue", &MobileController::Dialogue)
    .Field("Photo", &MobileController::Photo)
    .Field("EmptyWithExit", &MobileController::EmptyWithExit)
    .Field("RightStick", &MobileController::RightStick)
    .Field("Gameplay", &MobileController::Gameplay)
    .Field("Puzzle", &MobileController::Puzzle)
    .Field("Arcade", &MobileController::Arcade)
    .Field("VHSDialogue", &MobileController::VHSDialogue)
    .Field("VHSPhoto", &MobileController::VHSPhoto)
    .Field("VHSEmptyWithExit", &MobileController::VHSEmptyWithExit)
    .Field("Empty", &MobileController::Empty)
    .Field("lookTouch", &MobileController::lookTouch)
    .Field("photoLookTouch", &MobileController::photoLookTouch)
    .Field("VHSLookTouch", &MobileController::VHSLookTouch)
    .Field("VHSPhotoLookTouch", &MobileController::VHSPhotoLookTouch)
    .Field("ActionBtn", &MobileController::ActionBtn)
    .Field("GrabActionBtn", &MobileController::GrabActionBtn)
    .Field("VHSActionBtn", &MobileController::VHSActionBtn)
    .Field("VHSGrabBtn", &MobileController::VHSGrabBtn)
    .Field("DropItem", &MobileController::DropItem)
    .Field("FlashlightBtn", &MobileController::FlashlightBtn)
    .Field("CommandBtn", &MobileController::CommandBtn)
    .Field("PhotoBtn", &MobileController::PhotoBtn)
    .Field("ReloadBtn", &MobileController::ReloadBtn)
    .Field("AimBtn", &MobileController::AimBtn)
    .Field("AscendBtn", &MobileController::AscendBtn)
    .Field("runText", &MobileController::runText)
    .Field("crouchText", &MobileController::crouchText)
    .Field("followerCommandText", &MobileController::followerCommandText)
    .Field("grabText", &MobileController::grabText)
    .Field("inventoryControls", &MobileController::inventoryControls)
    .Field("photoModeControls", &MobileController::photoModeControls)
    .Field("ClickAudio", &MobileController::ClickAudio)
    .Field("hapticClip", &MobileController::hapticClip)
    .Field("BlockJump", &MobileController::BlockJump)
    .Field("canJump", &MobileController::canJump)
    .Op("SetControlMode", &MobileController::SetControlMode)
    .Op("ButtonClick", &MobileController::ButtonClick)
    .Op("ToggleRun", &MobileController::ToggleRun)
    .Op("ToggleGrab", &MobileController::ToggleGrab)
    .Op("ForceChangeGrab", &MobileController::ForceChangeGrab)
    .Op("GrabEnd", &MobileController::GrabEnd)
    .Op("ActionBlockJump", &MobileController::ActionBlockJump)
    .Op("UpdateTranslations", &MobileController::UpdateTranslations)
    .Op("TouchActive", &MobileController::TouchActive)
    .Op("GunEquippedCheck", &MobileController::GunEquippedCheck)
    .Op("FlashlightToggle", &MobileController::FlashlightToggle)
    .Op("FollowerCommand", &MobileController::FollowerCommand)
    .Op("PhotoMode", &MobileController::PhotoMode);

namespace {

constexpr float VisibleAlpha = 0.75f;
// How long ActionBlockJump keeps a double tap from jumping.
constexpr float JumpBlockSeconds = 0.5f;

// Label entries in pairs: the On entry shows while the state holds, the Off entry while it does
// not.
constexpr const char* GrabOnGuid = "1ee51e71-3159-4463-aa4c-6b8714a6b62c";
constexpr const char* GrabOffGuid = "34e599cb-f3b9-4b0c-845d-fc77577f1747";
constexpr const char* RunOnGuid = "aba16f80-b967-456f-99e6-a70feaecd69e";
constexpr const char* RunOffGuid = "80cd4f70-bf6e-4a5a-b266-5f6f92661eeb";
constexpr const char* CrouchOnGuid = "60a66249-31df-446a-959f-d88ea074c52c";
constexpr const char* CrouchOffGuid = "c7b8eb49-6ec6-420b-917a-e99ab293d9b9";

// An empty reference is skipped, so a scene may leave out a button or set.
void SetActive(const nh::Ref<nh::GameObject>& object, bool active) {
    if (nh::GameObject* o = object.Get()) o->SetActive(active);
}

// The text is looked up again at each call, which is how a language change reaches labels already
// on screen.
void SetLabel(const nh::Ref<nh::Text>& label, const char* guid) {
    if (nh::Text* text = label.Get())
        text->SetText(nh::ToUpperText(Tessoral::Tools::Language::LanguageController::GetStringForEntryByGUID(guid)));
}

nh::InputSystem* Input() {
    nh::World* world = nh::World::CurrentOrNull();
    return world ? &nh::InputSystem::Of(*world) : nullptr;
}

// The component of `object` (or below it) that offers the seam, as a component reference.
template <class Seam>
nh::Component* FindSeam(const nh::GameObject& object) {
    // The seams do not derive from Component, so this casts across to the component side of the
    // same object; a seam that is not found stays null.
    return dynamic_cast<nh::Component*>(object.GetComponentInChildren<Seam>(true));
}

// Takes a Ref and resolves it again after the wait, because the overlay can be destroyed during
// that half second and a raw pointer would dangle.
nh::Routine BlockJumpFor(nh::Ref<MobileController> overlay) {
    if (MobileController* o = overlay.Get()) o->BlockJump = true;
    co_await nh::WaitSeconds(JumpBlockSeconds);
    if (MobileController* o = overlay.Get()) o->BlockJump = false;
}

} // namespace

void MobileController::Awake() {
    cg = gameObject().GetComponent<nh::CanvasGroup>();
    canvas = gameObject().GetComponent<nh::Canvas>();
    // While the first overlay lives, a later one does not take its place.
    if (!instance) instance = this;
    Message::MobileInputStateUpdate.Add(this, &MobileController::PlayerStateChange);
    Message::GunEquipped.Add(this, &MobileController::GunEquippedCheck);
    Message::FlashlightCollected.Add(this, &MobileController::FlashlightToggle);
    Message::HasFollowers.Add(this, &MobileController::FollowerCommand);
    Message::Input::TouchControls.Add(this, &MobileController::TouchActive);
    Message::PhotoModeUnlocked.Add(this, &MobileController::PhotoMode);
    Message::UpdateTranslations.Add(this, &MobileController::UpdateTranslations);
    handlersAdded_ = true;
    // Must come before the toggles below: they write the labels, and the crouch labels need the
    // body.
    FindPlayerParts();
    // The touch state and the layout outlive the scene: a new overlay shows (or hides) itself and its
    // layout as the last one did, since no device change will be announced for the same device. The
    // settings tasks of the game flow apply the saved layout ("TouchControlType") through SetControlMode.
    TouchActive(isTouchControls);
    SetControlMode(VHSMode);
    // A new overlay starts with run and grab off; both calls also fill in the labels.
    ToggleRun(false);
    ToggleGrab(false);
}

// Second chance for parts that could not be found during Awake. The search fills only empty
// references, so running it twice changes nothing already set.
void MobileController::Start() { FindPlayerParts(); }

// The mode machine is looked up first, across the scene, because its object is the second place
// searched for the other three parts. References already set are kept.
void MobileController::FindPlayerParts() {
    if (!pStates)
        if (auto* mode = nh::FindObjectOfType<InputPlayerMode>(true)) pStates = dynamic_cast<nh::Component*>(mode);
    // The overlay may sit on the player object or elsewhere in the scene: its own object first, then
    // the player's.
    std::array<const nh::GameObject*, 2> places{&gameObject(), pStates ? &pStates->gameObject() : nullptr};
    // Order decides: a part found on the overlay's own object is not replaced by one on the
    // player's. The second place is null when there is no mode machine.
    for (const nh::GameObject* place : places) {
        if (!place) continue;
        if (!inv) inv = FindSeam<InputPlayerHands>(*place);
        if (!player) player = FindSeam<InputPlayerBody>(*place);
        if (!interact) interact = FindSeam<InputPlayerLook>(*place);
    }
}

void MobileController::OnDestroy() {
    if (handlersAdded_) {
        Message::MobileInputStateUpdate.Remove(this, &MobileController::PlayerStateChange);
        Message::GunEquipped.Remove(this, &MobileController::GunEquippedCheck);
        Message::FlashlightCollected.Remove(this, &MobileController::FlashlightToggle);
        Message::HasFollowers.Remove(this, &MobileController::FollowerCommand);
        Message::Input::TouchControls.Remove(this, &MobileController::TouchActive);
        Message::PhotoModeUnlocked.Remove(this, &MobileController::PhotoMode);
        Message::UpdateTranslations.Remove(this, &MobileController::UpdateTranslations);
        handlersAdded_ = false;
    }
    // Stops a pending jump block, so its routine does not outlast the overlay.
    nh::Scheduler::Kill(JumpBlockHandle);
    // Another overlay may hold the static, and destroying this one must not clear it.
    if (instance.Get() == this) instance = nullptr;
}

// These three cast the stored component back to its seam at each call. The result is null when the
// reference is empty or the component lacks the interface, so callers test it.
InputPlayerBody* MobileController::Body() const { return dynamic_cast<InputPlayerBody*>(player.Get()); }
InputPlayerHands* MobileController::Hands() const { return dynamic_cast<InputPlayerHands*>(inv.Get()); }
InputPlayerLook* MobileController::Look() const { return dynamic_cast<InputPlayerLook*>(interact.Get()); }

// Only the holders change here. PlayerStateChange keeps the sets under both of them up to date, so
// a switch in the middle of a mode needs no replay of that mode.
void MobileController::SetControlMode(bool vhs) {
    VHSMode = vhs;
    SetActive(VHSHolder, vhs);
    SetActive(EmulationHolder, !vhs);
}

void MobileController::ButtonClick() {
    if (AudioSourceRandom* click = ClickAudio.Get()) click->PlayRandom();
    // The vibration setting gates the haptic clip alone; the click sound plays either way.
    if (VibrationManager::VibrationEnabled) TouchHaptics::PlayButtonClip(hapticClip.c_str());
}

void MobileController::ToggleRun(bool value) {
    IsRunning = value;
    UpdateTranslations();
}

void MobileController::ToggleGrab(bool value) {
    Grab = value;
    UpdateTranslations();
}

// For a grab change that does not come from the button: the toggle has to be moved too, and
// without notification, so that its own change handler is not run for a value already stored.
void MobileController::ForceChangeGrab(bool value) {
    Grab = value;
    if (nh::Toggle* toggle = GrabActionBtn.Get()) toggle->SetIsOnWithoutNotify(value);
    UpdateTranslations();
}

// Clears the flag and the button together, so that the next press counts as switching grab on.
void MobileController::GrabEnd() {
    Grab = false;
    if (nh::Toggle* toggle = GrabActionBtn.Get()) toggle->SetIsOnWithoutNotify(false);
}

void MobileController::ActionBlockJump() {
    // A repeated call restarts the block. Called at 0 s and again at 0.3 s, it lasts until 0.8 s;
    // without the kill, the first routine would lift it at 0.5 s.
    if (nh::Scheduler::IsRunning(JumpBlockHandle)) nh::Scheduler::Kill(JumpBlockHandle);
    JumpBlockHandle = nh::Scheduler::Run(BlockJumpFor(nh::Ref<MobileController>(this)));
}

// Rewrites the labels from the current state, and only under the VHS layout. Run and grab come
// from the statics, while crouching is asked of the body, so that label is as recent as the last
// call.
void MobileController::UpdateTranslations() {
    if (!VHSMode) return;
    SetLabel(grabText, Grab ? GrabOnGuid : GrabOffGuid);
    for (const nh::Ref<nh::Text>& label : runText) SetLabel(label, IsRunning ? RunOnGuid : RunOffGuid);
    // Without a player the crouch labels are left as they are.
    if (const InputPlayerBody* body = Body())
        for (const nh::Ref<nh::Text>& label : crouchText)
            SetLabel(label, body->BodyCrouching() ? CrouchOnGuid : CrouchOffGuid);
}

void MobileController::SetRenderModeCamera() {
    if (nh::Canvas* c = canvas.Get(); c && c->renderMode != nh::RenderMode::ScreenSpaceCamera)
        c->renderMode = nh::RenderMode::ScreenSpaceCamera;
}

void MobileController::PlayerStateChange(PlayerMode mode) {
    // Both methods write Empty, photoMode and the canvas mode. The VHS half runs first, so the
    // values set below are the final ones.
    VHSPlayerStateChange(mode);
    // Camera rendering is the base state, restored on each mode change; photo mode alone then
    // moves the canvas to overlay rendering. Leaving photo mode therefore needs no code of its
    // own.
    SetRenderModeCamera();
    photoMode = false;
    const TouchLayouts::EmulationSets sets = TouchLayouts::EmulationFor(mode);
    SetActive(Dialogue, sets.Dialogue);
    SetActive(StaticOverlay, sets.StaticOverlay);
    SetActive(Empty, sets.Empty);
    SetActive(EmptyWithExit, sets.EmptyWithExit);
    SetActive(Photo, sets.Photo);
    SetActive(RightStick, sets.RightStick);
    if (mode == PlayerMode::PhotoMode) {
        photoMode = true;
        if (nh::Canvas* c = canvas.Get()) c->renderMode = nh::RenderMode::ScreenSpaceOverlay;
    }
}

void MobileController::VHSPlayerStateChange(PlayerMode mode) {
    // Cleared before the table is read, so even a mode that keeps its sets, such as Trapped, ends
    // the dialogue and photo states.
    photoMode = false;
    dialogueMode = false;
    SetRenderModeCamera();
    const TouchLayouts::VhsSets sets = TouchLayouts::VhsFor(mode);
    if (!sets.keep) {
        SetActive(Gameplay, sets.Gameplay);
        SetActive(VHSDialogue, sets.VHSDialogue);
        SetActive(Puzzle, sets.Puzzle);
        SetActive(Empty, sets.Empty);
        SetActive(Arcade, sets.Arcade);
        SetActive(VHSPhoto, sets.VHSPhoto);
        SetActive(VHSEmptyWithExit, sets.VHSEmptyWithExit);
        // Unchanged carries the earlier answer over: going from Normal to LockPick leaves jumping
        // allowed, going from Dialogue to LockPick leaves it refused.
        if (sets.canJump != TouchLayouts::Jump::Unchanged) canJump = sets.canJump == TouchLayouts::Jump::Allowed;
        // Outside the gameplay modes the ascend button keeps its own active flag: Ladder followed
        // by Dialogue leaves it on.
        if (sets.setsAscend) SetActive(AscendBtn, sets.Ascend);
        if (sets.dialogue) dialogueMode = true;
        if (sets.photo) {
            photoMode = true;
            if (nh::Canvas* c = canvas.Get()) c->renderMode = nh::RenderMode::ScreenSpaceOverlay;
        }
    }
    // Outside the keep test, so the labels are refreshed in kept modes too.
    UpdateTranslations();
}

void MobileController::TouchActive(bool on) {
    // An invisible overlay takes no presses: its buttons would otherwise act under a transparent
    // canvas.
    if (nh::CanvasGroup* group = cg.Get()) {
        group->alpha = on ? VisibleAlpha : 0.0f;
        group->interactable = on;
        group->blocksRaycasts = on;
    }
    // The controller hints are the inverse of the overlay: one or the other is on.
    SetActive(inventoryControls, !on);
    SetActive(photoModeControls, !on);
    // Kept in a static for the next overlay's Awake, and read by DoubleTapJump.
    isTouchControls = on;
}

void MobileController::GunEquippedCheck(bool equipped) {
    SetActive(ReloadBtn, equipped);
    SetActive(AimBtn, equipped);
}

void MobileController::FlashlightToggle(bool collected) { SetActive(FlashlightBtn, collected); }

void MobileController::FollowerCommand(bool hasFollowers) { SetActive(CommandBtn, hasFollowers); }

void MobileController::PhotoMode(bool unlocked) {
    SetActive(PhotoBtn, unlocked);
    if (nh::Canvas* c = canvas.Get())
        c->renderMode = unlocked ? nh::RenderMode::ScreenSpaceOverlay : nh::RenderMode::ScreenSpaceCamera;
}

void MobileController::SetFollowerCommandText(std::string_view text) {
    MobileController* overlay = instance.Get();
    if (!overlay) return;
    if (nh::Text* label = overlay->followerCommandText.Get()) label->SetText(std::string(text));
}

// Two flags choose among four fields: photoMode on with VHSMode off gives photoLookTouch. The
// result is null when the scene leaves that field empty.
FixedTouchField* MobileController::CurrentLookField() const {
    if (photoMode) return VHSMode ? VHSPhotoLookTouch.Get() : photoLookTouch.Get();
    return VHSMode ? VHSLookTouch.Get() : lookTouch.Get();
}

void MobileController::Update() {
    const FixedTouchField* look = CurrentLookField();
    // Without a look field the drag is zeroed; otherwise the last value would stay in the statics
    // and go on turning the view.
    swipex = look ? look->TouchDist.x : 0.0f;
    swipey = look ? look->TouchDist.y : 0.0f;
    // The double tap and the drop button belong to the VHS layout; the action and grab buttons
    // below are updated for both.
    if (VHSMode) {
        DoubleTapJump();
        if (const InputPlayerHands* hands = Hands()) SetActive(DropItem, hands->HasEquippedItem());
    }
    UpdateActionButtons();
}

void MobileController::DoubleTapJump() {
    // Touches that reach a hidden overlay are not its input.
    if (!isTouchControls || !canJump || BlockJump) return;
    InputPlayerBody* body = Body();
    nh::InputSystem* input = Input();
    if (!body || !input) return;
    // Only the frame in which the second tap lands counts, so holding that finger down does not
    // ask again, and a third quick tap, with a count of 3, is ignored. The JumpRequested test
    // leaves a request already made this frame alone.
    for (const nh::Touch& touch : input->touches())
        if (touch.phase == nh::TouchPhase::Began && touch.tapCount == 2 && !body->JumpRequested()) body->RequestJump();
}

void MobileController::UpdateActionButtons() {
    const InputPlayerHands* hands = Hands();
    // Without an inventory the buttons stay as they were.
    if (!hands) return;
    // A missing look part counts as no target. With empty hands and a movable target the result is
    // grab; with no target, the Grab flag alone decides.
    const TouchLayouts::ActionButtons shown =
        TouchLayouts::ActionButtonsFor(hands->EquippedItemUsableSelf(), Look() && Look()->HasLookTarget(),
                                       Look() && Look()->LookTargetMovable(), Grab);
    SetActive(ActionBtn, shown.action);
    SetActive(VHSActionBtn, shown.action);
    // This reference is to the Toggle component, so its object is switched; the others refer to
    // objects directly.
    if (nh::Toggle* toggle = GrabActionBtn.Get()) toggle->gameObject().SetActive(shown.grab);
    SetActive(VHSGrabBtn, shown.grab);
}
