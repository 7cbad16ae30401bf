#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/input/PlayerInputSeams.h"
#include "core/modes/DifficultyInventory.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/Ref.h"
#include "engine/object/Transform.h"
#include "engine/time/RoutineHandle.h"
#include "interactables/decl/Interactable.h"
#include "interactables/decl/ItemInteractable.h"

namespace nh {
class Routine;
}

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
    float changeItemDuration = 0.5f; // half of it lowers the old item
    std::vector<nh::Ref<nh::Transform>> chestSlots;
    nh::Ref<nh::Transform> lighterSpawn;
    nh::Ref<nh::Transform> itemDropPt;
    nh::Ref<nh::GameObject> backpack;
    nh::Ref<nh::GameObject> inventoryCanvas; // the carousel screen
    std::vector<nh::Ref<nh::Transform>> backPackItemPts, itemPts, totalItemPts;
    bool cantChangeItem = false;
    bool canDropItem = true;

    bool isFull() const { return int(items.size()) >= maxItems; }
    // Handler of Message::InventoryFullCheckEvent: answers at once with isFull.
    void InventoryFullCheck(const std::function<void(bool)>& answer);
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

    void OnEnable() override;
    void OnDisable() override;

private:
    // Starts the change routine; a change still running is stopped first so two never fight.
    void StartChange(ItemInteractable* next);
    nh::Routine ChangeItemAnimation(nh::Ref<ItemInteractable> next);
    bool SwitchRefused() const;
    nh::Transform* HoldParent(ItemInteractable& item) const;
    void RemoveItem(ItemInteractable* item);

    States state_ = States::Gameplay;
    nh::RoutineHandle change_;
    std::vector<int> hubHandles_;
};

// The backpack pick-up: taken once, it adds its capacity to the player's inventory.
class BackpackItem : public Interactable {
public:
    nh::Ref<Inventory> playerInventory;
    bool isBusy = false; // taken
    void Interact() override;
};

// A loose revolver bullet: collected once, it adds one to the reserve.
class InteractableBullet : public Interactable {
public:
    bool collected = false;
    void Interact() override;
};

} // namespace OrsolinClone
