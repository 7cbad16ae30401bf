#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/input/PlayerInputSeams.h"
#include "engine/base/Vector3.h"
#include "engine/fsm/StateMachine.h"
#include "engine/input/InputPlayer.h"
#include "engine/input/InputTypes.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/time/RoutineHandle.h"

namespace nh {
class AudioSource;
class Collider;
class GameObject;
class Image;
class RectTransform;
class Slider;
struct Sprite;
class Text;
class Transform;
} // namespace nh

class CRT;

namespace OrsolinClone {

class DragRigidbody;
class Interactable;
class Inventory;
class ItemInteractable;
class pReferences;

// What the player is looking at, and the "Action", "Zoom" and "Drop Item" buttons turned into
// operations on that target or on the item in hand. It owns the interaction HUD (prompt, examine text,
// crosshair, progress slider) in two looks, the zoom of the camera and the answer to the hub's
// held-item query.
//
// Rules callers rely on:
// - While in CanInteract the look ray runs once a frame (a scheduler routine linked to this object):
//   it rebuilds the target and the prompt every pass, so a prompt written into a target's
//   InteractionString shows on the next frame.
// - A target is the Interactable on the hit collider's own object or, failing that, its direct parent,
//   for colliders tagged "Scenario", "DoorPush" or "TVDrain", and only while its CenterPt lies within
//   its own InteractionDist of the camera. The ray also hits triggers (settled items are triggers).
// - ChangeState switches only when the state differs, so a repeated Normal mode does not stop the
//   item in use; the mode machine drives the look through it.
// - The held-item query is answered at once with the equipped item (null with empty hands).
// - While a dialogue line is up (from its announcement on the hub until the dialogue box is hidden) the
//   prompt stays empty: the box covers where it is drawn. Interacting goes on as before.
class InteractionSystem : public nh::Component, public InputPlayerLook {
public:
    enum class States { CanInteract = 0, CanNotInteract = 1, ReadDocument = 2 };

    nh::Ref<pReferences> r;
    nh::ControllerType currentControl = nh::ControllerType::Mouse;
    bool canZoom = true;
    float interactionDist = 2.5f; // length of the look ray; every reach is at most this
    nh::Ref<nh::Transform> itemHoldOffset;
    uint32_t interactionLayers = ~0u;
    nh::Ref<nh::GameObject> canvas; // the HUD canvas of the current look
    nh::Ref<nh::GameObject> canvasVhs, canvasPsx;
    nh::Ref<nh::RectTransform> crosshair;
    nh::Ref<nh::RectTransform> crosshairVhs, crosshairPsx;
    std::vector<nh::Ref<nh::Image>> crosshairImages;
    std::shared_ptr<nh::Sprite> DefaultCrosshair;
    nh::Ref<nh::Text> interactionTextVhs, interactionTextPsx;
    nh::Ref<nh::Text> examineTextVHS, examineTextPsx;
    nh::Ref<nh::Slider> sliderUiVhs, sliderUiPsx;
    nh::Ref<nh::GameObject> documentCanvas;
    nh::Ref<nh::Image> documentImageUi;
    nh::Ref<Interactable> currentlyLookingAt;
    bool overrideUseableItem = false;
    bool testMe = false;
    nh::Ref<nh::AudioSource> turnPageAudio;
    nh::Ref<CRT> crtEffect; // its luma sharpening is raised while the document view is open
    bool restoreCanvas = false;
    bool canInteract = true;
    nh::Ref<DragRigidbody> dragRigidbody;
    std::string interactionLastText;
    bool forcedString = false;
    bool actionPressedCheck = false;
    std::shared_ptr<nh::Sprite> document;

    static constexpr const char* InventoryFullGUID = "f51f97e7-4f6f-4977-93d1-e36f50aa6e85";
    static constexpr const char* CantCarryText = "You can't carry any more items";

    void ChangeState(States next);
    // CanNotInteract until the first switch, as the component starts.
    States state() const { return Fsm.started() ? Fsm.state() : States::CanNotInteract; }

    // The prompt: reads the VHS label; writes the VHS label in upper case and the PSX label as given.
    // Without labels the prompt is kept here, so it can still be read.
    std::string interactionText() const;
    void SetInteractionText(const std::string& text);
    std::string UiExamineText() const;
    void SetUiExamineText(std::string text);
    bool isLookingAtItem() const;

    void UiCanvasToggle(bool visible);
    bool IsUICanvasActive() const;
    void VideoMode(bool psx);
    void InteractionTextSet(std::string guid);
    void SliderToggle(bool visible);
    void SliderSet(float value);
    void ForceInteractionString(std::string text);
    void EndForceInteractionString() { forcedString = false; }

    void PickupItem(ItemInteractable* item);
    void CollectItem(nh::Transform* collected);
    void ReadDocument(std::shared_ptr<nh::Sprite> sprite);
    void ExitDocument() { ExitDocumentRead(); }
    void ExitDocumentRead();

    // One pass of the look ray (what the routine runs each frame).
    void InteractionRaycastPass();
    void ActionPressed(float axis = 1);
    void ActionReleased();
    void ZoomPressed();
    void ZoomReleased();
    void DropPressed();

    // The interactable that the look ray would target through `hit` seen from `from`: its own object's,
    // else its direct parent's, for the interactive tags, within reach. Null otherwise.
    static Interactable* TargetThrough(const nh::Collider& hit, nh::Vector3 from);
    static bool HasInteractiveTag(const nh::GameObject& object);

    // What the touch overlay asks: whether something is aimed at, and whether it is a movable to drag.
    bool HasLookTarget() const override;
    bool LookTargetMovable() const override;

    nh::StateMachine<States, InteractionSystem> Fsm;

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void CanInteract_Enter();
    void CanInteract_Exit();
    void CanNotInteract_Enter() { canInteract = false; }
    void ReadDocument_Enter();
    void ReadDocument_Exit();

    void ChangeCrosshair(ItemInteractable* item);
    void SetDefaultCrosshair();
    void ItemPlayerIsHoldingCallback(const std::function<void(ItemInteractable*)>& callback);
    // A dialogue line or choice goes up; the box is shown or hidden.
    void DialogueLineShown(const std::string&, const std::string&) { DialogueBoxToggled(true); }
    void DialogueChoiceShown(const std::string&, const std::string&, const std::vector<std::string>&) {
        DialogueBoxToggled(true);
    }
    void DialogueBoxToggled(bool shown);
    void CheckController(nh::ControllerType type);
    void HeldItemPass(ItemInteractable& held);
    void GeneralPass();
    void StareAt(nh::Collider* hit);
    void CentreCrosshair();
    void HidePsxSlider();
    void SetDrag(bool enabled);
    void ClearTouchBlockJump();
    void ShowTarget(Interactable& target);

    Inventory* inventory() const;
    ItemInteractable* EquippedItem() const;
    bool CameraRay(nh::Vector3& origin, nh::Vector3& direction) const;

    int Attach(const char* action, nh::InputActionEventType type,
               std::function<void(InteractionSystem&, const nh::InputActionEventData&)> handler);
    void DetachAll();

    nh::RoutineHandle interactionRaycastCoroutine;
    std::vector<int> inputHandlers_;
    int menuHandler_ = 0;
    bool listening_ = false;
    bool canvasShown_ = true;                      // stands in for the canvas while the scene gives none
    std::string promptFallback_, examineFallback_; // the prompt as last written, and the examine text
    bool promptWritten_ = false;
    bool promptShown_ = false;
    bool dialogueUp_ = false; // a dialogue line is on screen: the prompt stays hidden
};

} // namespace OrsolinClone
