#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/time/RoutineHandle.h"
#include "player/decl/PlayerMode.h"

namespace nh {
class Canvas;
class CanvasGroup;
class GameObject;
class Text;
class Toggle;
} // namespace nh

class AudioSourceRandom;
class FixedTouchField;
class InputPlayerBody;
class InputPlayerHands;
class InputPlayerLook;
class InputPlayerMode;

// The on-screen touch overlay: one of two layouts (VHS under VHSHolder, emulation under
// EmulationHolder), button sets switched by the player's mode, single buttons following the game
// state, look deltas from the look fields, the double-tap jump and the run and grab toggles.
//
// Other parts read the statics directly, at the moment they need them:
// - the look reads swipex, swipey (this frame's drag, screen pixels) and isTouchControls;
// - the body's movement and the stamina meter read IsRunning;
// - object dragging reads Grab;
// - prompts and items read isTouchControls and VHSMode.
// The statics live for the whole run, so the toggles and the layout carry over scene loads.
class MobileController : public nh::Component {
public:
    // The first living overlay.
    static inline nh::Ref<MobileController> instance;
    static inline float swipex = 0;
    static inline float swipey = 0;
    static inline bool Grab = false;
    static inline bool IsRunning = false;
    static inline bool isCrouching = false; // declared for callers; nothing sets or reads it
    static inline bool isTouchControls = false;
    static inline bool VHSMode = false;

    static bool IsTouch() { return isTouchControls; }
    static bool IsMobile() { return true; }

    // Canvas and canvas group of its own object (taken at creation).
    nh::Ref<nh::CanvasGroup> cg;
    nh::Ref<nh::Canvas> canvas;
    // The player's mode machine (found in the scene when empty) and the inventory, look-at interaction
    // and body on the same object (taken at creation when empty). Held as components: they are read
    // through the interfaces of core/input/PlayerInputSeams.h.
    nh::Ref<nh::Component> pStates;
    nh::Ref<nh::Component> inv;
    nh::Ref<nh::Component> interact;
    nh::Ref<nh::Component> player;

    nh::Ref<nh::GameObject> EmulationHolder;
    nh::Ref<nh::GameObject> VHSHolder;
    // Emulation layout sets.
    nh::Ref<nh::GameObject> StaticOverlay;
    nh::Ref<nh::GameObject> Dialogue;
    nh::Ref<nh::GameObject> Photo;
    nh::Ref<nh::GameObject> EmptyWithExit;
    nh::Ref<nh::GameObject> RightStick;
    // VHS layout sets.
    nh::Ref<nh::GameObject> Gameplay;
    nh::Ref<nh::GameObject> Puzzle;
    nh::Ref<nh::GameObject> Arcade;
    nh::Ref<nh::GameObject> VHSDialogue;
    nh::Ref<nh::GameObject> VHSPhoto;
    nh::Ref<nh::GameObject> VHSEmptyWithExit;
    // Shown in menus by both layouts.
    nh::Ref<nh::GameObject> Empty;

    // Look fields: layout x photo mode.
    nh::Ref<FixedTouchField> lookTouch;
    nh::Ref<FixedTouchField> photoLookTouch;
    nh::Ref<FixedTouchField> VHSLookTouch;
    nh::Ref<FixedTouchField> VHSPhotoLookTouch;

    nh::Ref<nh::GameObject> ActionBtn;
    nh::Ref<nh::Toggle> GrabActionBtn;
    nh::Ref<nh::GameObject> VHSActionBtn;
    nh::Ref<nh::GameObject> VHSGrabBtn;
    nh::Ref<nh::GameObject> DropItem;
    nh::Ref<nh::GameObject> FlashlightBtn;
    nh::Ref<nh::GameObject> CommandBtn;
    nh::Ref<nh::GameObject> PhotoBtn;
    nh::Ref<nh::GameObject> ReloadBtn;
    nh::Ref<nh::GameObject> AimBtn;
    nh::Ref<nh::GameObject> AscendBtn;

    std::vector<nh::Ref<nh::Text>> runText;
    std::vector<nh::Ref<nh::Text>> crouchText;
    // Written by the follower system through SetFollowerCommandText.
    nh::Ref<nh::Text> followerCommandText;
    nh::Ref<nh::Text> grabText;

    // Controller hints hidden while touch is the input (optional).
    nh::Ref<nh::GameObject> inventoryControls;
    nh::Ref<nh::GameObject> photoModeControls;

    nh::Ref<AudioSourceRandom> ClickAudio;
    // The haptic clip a button click plays while rumble is on.
    std::string hapticClip = "ButtonClick";

    bool BlockJump = false;
    bool canJump = true;
    bool photoMode = false;
    bool dialogueMode = false;
    nh::RoutineHandle JumpBlockHandle;

    void SetControlMode(bool vhs);
    void ButtonClick();
    void ToggleRun(bool value);
    void ToggleGrab(bool value);
    void ForceChangeGrab(bool value);
    void GrabEnd();
    void ActionBlockJump();
    void UpdateTranslations();
    void PlayerStateChange(OrsolinClone::PlayerMode mode);
    void VHSPlayerStateChange(OrsolinClone::PlayerMode mode);
    void TouchActive(bool on);
    void GunEquippedCheck(bool equipped);
    void FlashlightToggle(bool collected);
    void FollowerCommand(bool hasFollowers);
    void PhotoMode(bool unlocked);

    // The follower system's label write: nothing happens when there is no overlay or no label.
    static void SetFollowerCommandText(std::string_view text);

    // The look field of the current layout and mode.
    FixedTouchField* CurrentLookField() const;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void FindPlayerParts();
    InputPlayerBody* Body() const;
    InputPlayerHands* Hands() const;
    InputPlayerLook* Look() const;
    void DoubleTapJump();
    void UpdateActionButtons();
    void SetRenderModeCamera();

    bool handlersAdded_ = false;
};
