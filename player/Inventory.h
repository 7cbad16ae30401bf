#pragma once

#include <vector>

#include "core/input/PlayerInputSeams.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/Ref.h"
#include "interactables/decl/ItemInteractable.h"

namespace OrsolinClone {

// The inventory, declared ahead of its behaviour: this holds only what the mode machine switches (the
// item flags and the screen state) and what the look-at interaction and the state interactables call
// (the item in hand, fullness, pick-up, drop, the busy flag and the carousel canvas). Carrying,
// equipping and the carousel come with the inventory itself, which completes these bodies.
class Inventory : public nh::Component, public InputPlayerHands {
public:
    enum class States { Gameplay = 0, InventoryDisplay = 1 };

    bool cantChangeItem = false;
    bool canDropItem = true;
    bool isBusy = false;                          // an item change or a carousel turn is running
    nh::Ref<ItemInteractable> EquippedItem;       // the item in hand; none when the hands are empty
    nh::Ref<nh::GameObject> inventoryCanvas;      // the carousel screen
    int capacity = 0;                             // 0: no limit until the difficulty sets the size
    std::vector<nh::Ref<ItemInteractable>> items; // carried items

    bool isFull() const { return capacity > 0 && int(items.size()) >= capacity; }
    // Takes the item into the hand; false when the inventory refuses it (full).
    virtual bool PickupItem(ItemInteractable* item) {
        if (!item || isFull()) return false;
        items.push_back(item);
        EquippedItem = item;
        return true;
    }
    virtual void DropItem() {}
    bool HasEquippedItem() const override { return static_cast<bool>(EquippedItem); }
    bool EquippedItemUsableSelf() const override {
        ItemInteractable* item = EquippedItem.Get();
        return item && item->isUsableSelf;
    }
    bool IsCarouselOpen() const {
        nh::GameObject* canvas = inventoryCanvas.Get();
        return canvas && canvas->activeInHierarchy();
    }

    void ChangeState(States next) { state_ = next; }
    States state() const { return state_; }

private:
    States state_ = States::Gameplay;
};

} // namespace OrsolinClone
