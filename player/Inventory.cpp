#include "player/Inventory.h"

#include <algorithm>

#include "core/hub/Message.h"
#include "engine/base/Log.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/time/Routine.h"
#include "engine/time/Scheduler.h"
#include "interactables/decl/RevolverInteractable.h"
#include "player/pReferences.h"

namespace OrsolinClone {

namespace {
pReferences* Refs(const nh::Ref<pReferences>& r) { return r.Get(); }
} // namespace

bool Inventory::PickupItem(ItemInteractable* item) {
    if (!item || isFull()) return false;
    nh::Log::Info("PICK UP ITEM: ", item->gameObject().name());
    if (std::find(items.begin(), items.end(), nh::Ref<ItemInteractable>(item)) != items.end()) {
        nh::Log::Info("Found duplicate");
        return true;
    }
    items.emplace_back(item);
    StartChange(item);
    return true;
}

nh::Transform* Inventory::HoldParent(ItemInteractable& item) const {
    pReferences* refs = Refs(r);
    if (!refs) return nullptr;
    if (item.HoldWith == ItemInteractable::HoldTypes::Body) return refs->playerTransform.Get();
    return refs->itemHolder.Get();
}

void Inventory::StartChange(ItemInteractable* next) {
    // Two changes at once would leave isBusy cleared by the first while the second still runs and let
    // both move the items: the newest change wins.
    if (nh::Scheduler::IsRunning(change_)) nh::Scheduler::Kill(change_);
    change_ = nh::Scheduler::RunLinked(ChangeItemAnimation(nh::Ref<ItemInteractable>(next)), *this);
}

nh::Routine Inventory::ChangeItemAnimation(nh::Ref<ItemInteractable> nextRef) {
    isBusy = true;
    ItemInteractable* old = EquippedItem.Get();
    if (old && old != nextRef.Get()) {
        old->Unequip();
        co_await nh::WaitSeconds(changeItemDuration * 0.5f);
        if (ItemInteractable* lowered = EquippedItem.Get(); lowered == old) lowered->gameObject().SetActive(false);
        if (pReferences* refs = Refs(r); refs && refs->itemHolder) {
            for (nh::Transform* child : refs->itemHolder->children())
                if (child->gameObject().name().find("Flashlight") == std::string::npos)
                    child->gameObject().SetActive(false);
        }
    }
    ItemInteractable* next = nextRef.Get();
    if (next) {
        if (ItemInteractable* still = EquippedItem.Get()) still->Unequip();
        next->isBusyPickingUp = true;
        if (nh::Transform* parent = HoldParent(*next)) next->transform().SetParent(parent, false);
        next->gameObject().SetActive(true);
        next->Equip(); // raises the equip event
        co_await nh::NextFrame();
        EquippedItem = next;
        co_await nh::WaitSeconds(0.5f);
        if (ItemInteractable* held = nextRef.Get()) held->isBusyPickingUp = false;
        isBusy = false;
    } else {
        if (ItemInteractable* still = EquippedItem.Get()) still->Unequip();
        EquippedItem = nullptr;
        isBusy = false;
        Message::EquipItemEvent.Raise(nullptr);
    }
}

bool Inventory::SwitchRefused() const {
    if (isBusy || cantChangeItem) return true;
    ItemInteractable* held = EquippedItem.Get();
    return held && !held->canUnEquip;
}

void Inventory::ItemChangePressed(float axis) {
    if (SwitchRefused()) return;
    const int count = int(items.size());
    auto at = std::find(items.begin(), items.end(), EquippedItem);
    int position = EquippedItem && at != items.end() ? int(at - items.begin()) : count;
    position += axis > 0 ? 1 : -1;
    if (position > count) position = 0;
    const bool emptyHand = position == count || position < 0;
    StartChange(emptyHand ? nullptr : items[position].Get());
}

void Inventory::NumberKeyItemChange(int key) {
    nh::Log::Info("NumberKeyItemChange: ", key);
    if (SwitchRefused()) return;
    const int count = int(items.size());
    int position = key == 0 ? 9 : key - 1;
    if (position > count) position = count;
    nh::Log::Info("Item: ", position, " index: ", key);
    StartChange(position < count ? items[position].Get() : nullptr);
}

void Inventory::DropItem() {
    ItemInteractable* item = EquippedItem.Get();
    if (!item) return;
    pReferences* refs = Refs(r);
    nh::Transform* view = refs && refs->camera ? &refs->camera->transform() : nullptr;
    const nh::Vector3 from = view ? view->position() : transform().position();
    const nh::Vector3 forward = view ? view->forward() : transform().forward();
    if (!canDropItem || isBusy || !item->canUnEquip || item->isBusy || !item->CanDropItem(from, forward)) {
        pReferences::InvalidX.Raise();
        return;
    }
    if (itemDropPt) item->transform().SetPosition(itemDropPt->position());
    item->Throw(forward);
    ClearEquippedItem();
}

void Inventory::RemoveItem(ItemInteractable* item) {
    items.erase(std::remove(items.begin(), items.end(), nh::Ref<ItemInteractable>(item)), items.end());
}

void Inventory::ClearEquippedItem() {
    ItemInteractable* item = EquippedItem.Get();
    if (!item) return;
    RemoveItem(item);
    item->Unequip();
    EquippedItem = nullptr;
}

void Inventory::ForceUnequipItem() {
    if (ItemInteractable* item = EquippedItem.Get()) item->Unequip();
    EquippedItem = nullptr;
    Message::EquipItemEvent.Raise(nullptr);
}

void Inventory::SetInventorySize(int size, int backpackSize) {
    std::vector<nh::Ref<nh::Transform>> backpackPoints;
    for (size_t i = itemPts.size(); i < totalItemPts.size(); ++i) {
        if (int(i) <= size)
            itemPts.push_back(totalItemPts[i]);
        else if (int(i) <= size + backpackSize)
            backpackPoints.push_back(totalItemPts[i]);
    }
    backPackItemPts = std::move(backpackPoints);
}

void Inventory::GrabBackPack() { itemPts.insert(itemPts.end(), backPackItemPts.begin(), backPackItemPts.end()); }

void Inventory::ForceBackpackUpgrade() {
    maxItems += backPackCapacity;
    GrabBackPack();
    if (nh::GameObject* pickup = backpack.Get()) pickup->SetActive(false);
}

void Inventory::SendItemsToChest() {
    size_t slot = 0;
    for (const nh::Ref<ItemInteractable>& ref : items) {
        ItemInteractable* item = ref.Get();
        if (!item) continue;
        item->Unequip();
        nh::Transform* parent = nullptr;
        if (item->gameObject().name() == "Lighter Item" && lighterSpawn)
            parent = lighterSpawn.Get();
        else if (slot < chestSlots.size())
            parent = chestSlots[slot++].Get();
        if (parent) {
            item->transform().SetParent(parent, false);
            item->transform().SetLocalPosition(nh::Vector3::zero());
        } else {
            // More items than chest slots: the rest are left in front of the player rather than lost.
            nh::Log::Warning("Inventory: no chest slot left for ", item->gameObject().name(),
                             "; left at the drop point");
            item->transform().SetParent(nullptr, true);
            if (itemDropPt) item->transform().SetPosition(itemDropPt->position());
        }
        item->gameObject().SetActive(true);
    }
    EquippedItem = nullptr;
    items.clear();
}

void Inventory::DropAllItems() {
    pReferences* refs = Refs(r);
    const nh::Vector3 forward = refs && refs->camera ? refs->camera->transform().forward() : transform().forward();
    for (const nh::Ref<ItemInteractable>& ref : items) {
        ItemInteractable* item = ref.Get();
        if (!item) continue;
        if (itemDropPt) item->transform().SetPosition(itemDropPt->position());
        item->gameObject().SetActive(true);
        item->Throw(forward);
    }
    EquippedItem = nullptr;
    items.clear();
}

void Inventory::ClearInventory() {
    for (const nh::Ref<ItemInteractable>& ref : items) {
        ItemInteractable* item = ref.Get();
        if (!item) continue;
        item->gameObject().SetActive(false);
        item->transform().SetParent(nullptr, true);
        item->transform().SetPosition(nh::Vector3::zero());
    }
    items.clear();
    // The hand empties with the list: an item no longer carried must not stay usable.
    if (ItemInteractable* held = EquippedItem.Get()) held->Unequip();
    EquippedItem = nullptr;
    Message::EquipItemEvent.Raise(nullptr);
}

bool Inventory::CheckForItem(const std::string& name) const {
    return std::any_of(items.begin(), items.end(), [&](const nh::Ref<ItemInteractable>& item) {
        return item && item->gameObject().name() == name;
    });
}

void Inventory::ChangeState(States next) {
    const States previous = state_;
    state_ = next;
    // Closing the carousel brings the chosen item into the hand.
    if (next == States::Gameplay && previous != States::Gameplay && isActiveAndEnabled())
        StartChange(EquippedItem.Get());
}

void Inventory::OnEnable() {
    Message::ClearHoldingItemPlayerEvent.Add(this, &Inventory::ClearEquippedItem);
    Message::InventoryFullCheckEvent.Add(this, &Inventory::InventoryFullCheck);
}

void Inventory::OnDisable() {
    Message::ClearHoldingItemPlayerEvent.Remove(this, &Inventory::ClearEquippedItem);
    Message::InventoryFullCheckEvent.Remove(this, &Inventory::InventoryFullCheck);
}

void Inventory::InventoryFullCheck(const std::function<void(bool)>& answer) {
    if (answer) answer(isFull());
}

void BackpackItem::Interact() {
    if (isBusy) return;
    isBusy = true;
    if (Inventory* inventory = playerInventory.Get()) {
        inventory->maxItems += inventory->backPackCapacity;
        inventory->GrabBackPack();
    }
    Message::PickupCollectEvent.Raise(&transform());
}

void InteractableBullet::Interact() {
    // The collider stays on during the collect flight: a second press must not add a second bullet.
    if (collected) return;
    collected = true;
    RevolverInteractable::Bullets += 1;
    Message::PickupCollectEvent.Raise(&transform());
    if (Message::BulletCountChange.HasHandlers()) Message::BulletCountChange.Raise();
}

NH_REGISTER(Inventory, "Inventory")
    .Field("r", &Inventory::r)
    .Field("maxItems", &Inventory::maxItems)
    .Field("backPackCapacity", &Inventory::backPackCapacity)
    .Field("changeItemDuration", &Inventory::changeItemDuration)
    .Field("chestSlots", &Inventory::chestSlots)
    .Field("lighterSpawn", &Inventory::lighterSpawn)
    .Field("itemDropPt", &Inventory::itemDropPt)
    .Field("backpack", &Inventory::backpack)
    .Field("totalItemPts", &Inventory::totalItemPts)
    .Field("inventoryCanvas", &Inventory::inventoryCanvas);

NH_REGISTER(BackpackItem, "BackpackItem").Base<Interactable>().Field("playerInventory", &BackpackItem::playerInventory);
NH_REGISTER(InteractableBullet, "InteractableBullet").Base<Interactable>();

} // namespace OrsolinClone
