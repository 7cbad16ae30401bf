#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/input/PlayerInputSeams.h"
#include "core/modes/DifficultyInventory.h"
#include "engine/graph/Task.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/Ref.h"
#include "engine/object/Transform.h"
#include "engine/reflect/SceneEvent.h"
#include "engine/time/RoutineHandle.h"
#include "interactables/Interactable.h"
#include "interactables/ItemInteractable.h"

namespace nh {
class AudioSource;
class Routine;
class Text;
} // namespace nh

class InventoryStealthMeter;

namespace OrsolinClone {

class pReferences;

// The player's carried items and the one in the hand: whether a new item fits, the change routine that
// lowers the old item and brings the new one up, switching on the ring (items, then the empty hand),
// dropping, emptying into a chest or onto the floor, the backpack and the size the difficulty sets.
class Inventory : public nh::Component, public InputPlayerHands, public DifficultyInventory {
public:
    enum class States { Gameplay = 0, InventoryDisplay = 1, CantDisplay = 2 };

    nh::Ref<pReferences> r;
    bool isBusy = false;                          // an item change or a carousel turn is running
    nh::Ref<ItemInteractable> EquippedItem;       // the item in hand; none when the hands are empty
    std::vector<nh::Ref<ItemInteractable>> items; // carried items in pick-up order
    int maxItems = 3;
    int backPackCapacity = 3;
    float changeItemDuration = 0.5f;                       // half of it lowers the old item
    nh::Ref<nh::Transform> headHoldOffset, bodyHoldOffset; // where a head-held or body-held item sits
    std::vector<nh::Ref<nh::Transform>> chestSlots;
    nh::Ref<nh::Transform> LightMeterSpawn;
    nh::Ref<nh::GameObject> lightMeter;
    nh::Ref<InventoryStealthMeter> stealthMeter;
    nh::Ref<nh::Transform> lighterSpawn;
    nh::Ref<nh::Transform> itemDropPt;
    nh::Ref<nh::AudioSource> itemChangeAudio; // played on a change by button or number key; may be empty
    nh::Ref<nh::GameObject> backpack;
    nh::Ref<nh::GameObject> inventoryCanvas; // the carousel screen
    std::vector<nh::Ref<nh::Transform>> backPackItemPts, itemPts, totalItemPts;
    bool cantChangeItem = false;
    bool canDropItem = true;

    bool isFull() const { return int(items.size()) >= maxItems; }
    virtual bool PickupItem(ItemInteractable* item);
    virtual void DropItem();
    void ClearEquippedItem();
    void ForceUnequipItem();
    // The "Item Change" button: above 0 steps forward on the ring, otherwise back.
    void ItemChangePressed(float axis);
    // Number key k selects the k-th item ("0" the tenth); past the carried items, the empty hand.
    void NumberKeyItemChange(int key);
    void SetInventorySize(int size, int backpackSize);
    void SetDifficultySize(int size, int backpackSize) override {
        maxItems = size;
        backPackCapacity = backpackSize;
        SetInventorySize(size, backpackSize);
    }
    void GrabBackPack();
    void ForceBackpackUpgrade();
    void SendItemsToChest();
    void DropAllItems();
    void ClearInventory();
    bool CheckForItem(const std::string& name) const;
    void CantChangeItem(bool blocked) { cantChangeItem = blocked; }
    void ChangeLightMeterSpawn(nh::Transform* point) { LightMeterSpawn = point; }
    // After a saved game is loaded: the carried items are parked and the hand is empty.
    void LoadGameInventory();
    // Puts the held item at its hold point at once (the screen shape changed).
    void ReEquipItem();
    void UnderWaterCheck(bool underwater);
    void InventoryFullCheck(std::function<void(bool)> answer) {
        if (answer) answer(isFull());
    }
    ItemInteractable* CheckEquippedItem() const { return EquippedItem.Get(); }
    // A small shift left on narrow screens, so the held item is not cut off by the edge of the view.
    static nh::Vector3 AspectRatioOffset();

    bool HasEquippedItem() const override { return static_cast<bool>(EquippedItem); }
    bool EquippedItemUsableSelf() const override {
        ItemInteractable* item = EquippedItem.Get();
        return item && item->isUsableSelf;
    }
    bool IsCarouselOpen() const {
        nh::GameObject* canvas = inventoryCanvas.Get();
        return canvas && canvas->activeInHierarchy();
    }

    void ChangeState(States next);
    States state() const { return state_; }

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void AddSwitchHandlers();
    void RemoveSwitchHandlers();
    void PlayChangeAudio();
    nh::Transform* HoldPoint(ItemInteractable& item) const;
    nh::Vector3 HoldPosition(ItemInteractable& item) const;
    // Starts the change routine; a change still running is stopped first so two never fight.
    void StartChange(ItemInteractable* next);
    nh::Routine ChangeItemAnimation(nh::Ref<ItemInteractable> next);
    bool SwitchRefused() const;
    nh::Transform* HoldParent(ItemInteractable& item) const;
    void RemoveItem(ItemInteractable* item);

    States state_ = States::Gameplay;
    nh::RoutineHandle change_;
    std::vector<int> switchHandlers_;
    bool started_ = false;
};

// The backpack pick-up: taken once, it adds its capacity to the player's inventory.
class BackpackItem : public Interactable {
public:
    static constexpr float SpinDegreesPerSecond = -100.0f;

    nh::Ref<Inventory> playerInventory;
    nh::Ref<nh::Transform> uiBackpack; // the backpack on the inventory screen, spinning once it is taken
    nh::SceneEvent OnPickUp;
    bool isBusy = false; // taken
    void Interact() override;
};

// A loose revolver bullet: collected once, it adds one to the reserve.
class InteractableBullet : public Interactable {
public:
    nh::Ref<nh::Text> bulletCount; // shows the reserve: "Bullets: N"
    bool collected = false;
    void Interact() override;
};

} // namespace OrsolinClone

namespace GraphTasks {

// Graph condition: true while the player's inventory is not in the middle of a change. Without an
// inventory it says so in the log and answers true, so whatever it guards still runs.
class CheckInventoryBusy : public nh::ConditionTask {
public:
    nh::Param<nh::Ref<nh::Component>> inv;

protected:
    bool OnCheck() override;
};

} // namespace GraphTasks
