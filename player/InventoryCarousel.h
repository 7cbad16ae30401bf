#pragma once

#include <string>

#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/Ref.h"
#include "engine/object/Transform.h"
#include "engine/time/RoutineHandle.h"

namespace nh {
class AudioSource;
class Camera;
class Routine;
class Text;
struct InputActionEventData;
} // namespace nh

class UIHighlightCheck;

namespace OrsolinClone {

class Inventory;
class ItemInteractable;

// The inventory's second screen: the carried items as models on a turning ring seen by their own
// camera, one slot more for the empty hand. The player turns the ring, reads the selected slot's name,
// position and description, and takes the selection into the hand or drops it; both go back to the
// mode before. The inventory opens it when it enters its InventoryDisplay state and closes it when it
// leaves that state.
//
// Rules callers rely on:
// - Slot i sits at the yaw i x 360 / totalSlots around the spinner; the spinner turned to
//   -s x 360 / totalSlots shows slot s to the camera. The spinner is placed and turned in its parent's
//   frame, so the ring works under a parent that turns (the player).
// - A turn sets the inventory's isBusy until it completes; turns while it is set are ignored. Closing
//   mid-turn leaves isBusy to the change routine that closing starts.
// - Take and drop act a frame later and end the screen; presses of either while one is pending are
//   ignored, so an item is never equipped or dropped twice.
class InventoryCarousel : public nh::Component {
public:
    // The texts of the empty-hand slot and of the lock-pick line ({0}: the count).
    static constexpr const char* EmptyHandGUID = "e94f9437-78f6-4256-bf7e-700b1fa577dc";
    static constexpr const char* LockpicksGUID = "b927e4d5-9a61-4280-bf03-324b1bd17603";
    static constexpr float ItemPointSpinSpeed = 100.0f; // degrees per second
    static constexpr float RiseSeconds = 0.25f;
    static constexpr float LoweredHeight = -0.25f;

    nh::Ref<Inventory> inventory; // empty: the inventory on this object or above it
    nh::Ref<nh::Camera> camInventory;
    nh::Ref<UIHighlightCheck> DocumentViewBtn, MenuBtn;
    nh::Ref<nh::Transform> spinner;
    float spinnerRadius = 0.35f;
    float spinnerTurnDuration = 0.5f;
    nh::Ref<nh::Transform> emptyItemMesh;
    nh::Ref<nh::GameObject> canvas;
    nh::Ref<nh::Text> ItemTextUi, DescriptionTextUi, lockpicksTextUi;
    nh::Ref<nh::GameObject> arrowsUi;
    nh::Ref<nh::GameObject> touchButtonsUi; // shown on opening while touch controls are on
    nh::Ref<nh::AudioSource> rotateSpinnerAudioSource;
    int totalSlots = 1;
    int handSlot = 0;
    nh::RoutineHandle rotateItemPtHandle;
    int itemSelectedData = 0;

    int itemSelected() const { return itemSelectedData; }
    void SetItemSelected(int slot);

    void InventoryDisplay_Enter();
    void InventoryDisplay_Exit();
    bool isOpen() const { return open_; }
    bool actionPending() const { return pending_; }

    // Turn buttons: an axis above 0 selects the next slot, anything else the previous one.
    void turnSpinner(float axis, bool negativePressed = false);
    void equipSelected();
    void dropSelected();
    // What the name line shows for a slot.
    std::string SlotName(int slot) const;
    float SlotAngle(int slot) const { return totalSlots > 0 ? slot * 360.0f / totalSlots : 0.0f; }

    void Awake() override;
    void OnDisable() override;
    // Drops the screen's input handlers; the inventory also calls it when it is disabled.
    void RemoveHandlers();

private:
    Inventory* Inv() const;
    ItemInteractable* ItemAt(int slot) const;
    nh::Transform* Point(int slot) const;
    void PlacePoint(nh::Transform& point, int slot) const;
    void writeUi(int slot);
    void AddHandlers();
    void ReturnToLastMode();
    nh::Routine rotateItemPt(nh::Ref<nh::Transform> point);
    nh::Routine EquipThenLeave();
    nh::Routine DropThenLeave(nh::Ref<ItemInteractable> item);

    bool open_ = false;
    bool pending_ = false; // a take or drop waits for its frame
    int handlers_[7] = {}; // turn (4), take (2) and drop
    nh::RoutineHandle pendingRoutine_;
};

} // namespace OrsolinClone
