/*
 * Keeps the list of carried items and the one in the player's hand, and animates the switch
 * between them. Button presses, pickups and the return from the carousel go through StartChange,
 * which runs one ChangeItemAnimation at a time; that routine holds isBusy, sets EquippedItem and
 * calls Equip and Unequip on the items. Dropping, clearing and sending to the chest skip the
 * routine and act on the list and the hand at once. The switch buttons are registered only in the
 * Gameplay state, first by Start and later by OnEnable or ChangeState. The backpack and bullet
 * pickups and a graph condition that reads isBusy follow at the end.
 */
#include "player/Inventory.h"

#include <algorithm>

#include "core/hub/Message.h"
#include "core/modes/PhotoModeControl.h"
#include "core/util/TransformExtentions.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/graph/TaskRegistry.h"
#include "engine/input/InputSystem.h"
#include "engine/object/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/time/Routine.h"
#include "engine/time/Scheduler.h"
#include "engine/time/Time.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "interactables/decl/BulletReserve.h"
#include "player/FirstPersonController.h"
#include "player/InventoryCarousel.h"
#include "player/PlayerSeams.h"
#include "player/PlayerStates.h"
#include "player/pReferences.h"

namespace OrsolinClone {

namespace {
pReferences* Refs(const nh::Ref<pReferences>& r) { return r.Get(); }

// Below this aspect a held item is moved sideways by NarrowShift: 4:3 is about 1.33 and gets the
// shift, 16:9 is about 1.78 and does not.
constexpr float NarrowAspect = 1.5f;
constexpr float NarrowShift = -0.04f;
constexpr float RaiseSeconds = 0.5f;

// Null without a current world, so each caller tests the result before it adds or removes
// handlers.
nh::InputPlayer* InputPlayerZero() {
    nh::World* world = nh::World::CurrentOrNull();
    return world ? nh::InputSystem::Of(*world).GetPlayer(0) : nullptr;
}

// Every renderer under the item, hidden ones too, back on the world's collision layer.
void RenderersToScenarioCollision(ItemInteractable& item) {
    const int layer = nh::LayerMask::NameToLayer("ScenarioCollision");
    // A negative index means the layer is not defined; the renderers then keep the layer they
    // have.
    if (layer < 0) return;
    for (nh::Renderer* renderer : item.gameObject().GetComponentsInChildren<nh::Renderer>(true))
        renderer->gameObject().SetLayer(layer);
}
} // namespace

// Returns whether the item counts as carried. The full check comes first, so a full inventory
// answers false even for an item already in the list; with room left, a duplicate answers true and
// the hand does not change.
bool Inventory::PickupItem(ItemInteractable* item) {
    if (!item || isFull()) return false;
    nh::Log::Info("PICK UP ITEM: ", item->gameObject().name());
    if (std::find(items.begin(), items.end(), nh::Ref<ItemInteractable>(item)) != items.end()) {
        nh::Log::Info("Found duplicate");
        return true;
    }
    // RemoveItem undoes this with LayerDefaultCollision; the chest and drop-all paths clear the
    // list without RemoveItem and set the layer of the renderers themselves.
    item->LayerSetNew("UI");
    items.emplace_back(item);
    StartChange(item);
    return true;
}

// The parent chosen here and the offset chosen by HoldPoint go by the same HoldWith test. Change
// both together, because HoldPosition is applied as a local position under this parent.
nh::Transform* Inventory::HoldParent(ItemInteractable& item) const {
    pReferences* refs = Refs(r);
    if (!refs) return nullptr;
    if (item.HoldWith == ItemInteractable::HoldTypes::Body) return refs->playerTransform.Get();
    return refs->itemHolder.Get();
}

nh::Transform* Inventory::HoldPoint(ItemInteractable& item) const {
    return item.HoldWith == ItemInteractable::HoldTypes::Body ? bodyHoldOffset.Get() : headHoldOffset.Get();
}

// Sums the hold point, the item's own offset and the aspect shift. With a point at (0.3, -0.2,
// 0.5) and an offset of (0, 0.1, 0), a wide screen gives (0.3, -0.1, 0.5) and a narrow one (0.26,
// -0.1, 0.5). A missing hold point counts as zero.
nh::Vector3 Inventory::HoldPosition(ItemInteractable& item) const {
    const nh::Transform* point = HoldPoint(item);
    return (point ? point->localPosition() : nh::Vector3::zero()) + item.HoldingOffset + AspectRatioOffset();
}

// Read anew on each call, so the result follows the current camera; ReEquipItem applies it again
// after a resolution change. Without a main camera the narrow shift is used.
nh::Vector3 Inventory::AspectRatioOffset() {
    const nh::Camera* camera = nh::Camera::main();
    if (!camera || camera->aspect() < NarrowAspect) return {NarrowShift, 0, 0};
    return nh::Vector3::zero();
}

// Null means empty the hand. SwitchRefused is not asked here, so pickups and state changes get
// through where a button press would be turned down.
void Inventory::StartChange(ItemInteractable* next) {
    // Two changes at once would leave isBusy cleared by the first while the second still runs and let
    // both move the items: the newest change wins.
    if (nh::Scheduler::IsRunning(change_)) nh::Scheduler::Kill(change_);
    change_ = nh::Scheduler::RunLinked(ChangeItemAnimation(nh::Ref<ItemInteractable>(next)), *this);
}

// Lowers the old item for half of changeItemDuration, then raises the next one for RaiseSeconds.
// With a duration of 1, a full swap takes 0.5 s down, one frame, and 0.5 s up, with isBusy true
// throughout. Objects can vanish during a wait, so references are resolved again after each
// co_await.
nh::Routine Inventory::ChangeItemAnimation(nh::Ref<ItemInteractable> nextRef) {
    isBusy = true;
    ItemInteractable* old = EquippedItem.Get();
    // Raising the item that is already in the hand skips the lowering, as happens when the
    // carousel closes on the same item.
    if (old && old != nextRef.Get()) {
        if (old->transform().parent())
            nh::TweenLocalMove(old->transform(), old->UnequipPosition, changeItemDuration * 0.5f);
        old->Unequip();
        co_await nh::WaitSeconds(changeItemDuration * 0.5f);
        // The hand may have been emptied during the wait, for example through
        // ClearHoldingItemPlayerEvent. A dropped item must not be hidden, so only one that is
        // still equipped is switched off.
        if (ItemInteractable* lowered = EquippedItem.Get(); lowered == old) lowered->gameObject().SetActive(false);
        if (pReferences* refs = Refs(r); refs && refs->itemHolder) {
            // Clears whatever else still hangs in the holder, such as an item left visible by a
            // change that was cut short. Objects with "Flashlight" in their name stay on.
            for (nh::Transform* child : refs->itemHolder->children())
                if (child->gameObject().name().find("Flashlight") == std::string::npos)
                    child->gameObject().SetActive(false);
        }
    }
    // Resolved only after the lowering: if the item was destroyed meanwhile, the change ends in
    // the empty-hand branch.
    ItemInteractable* next = nextRef.Get();
    if (next) {
        if (ItemInteractable* still = EquippedItem.Get()) still->Unequip();
        next->isBusyPickingUp = true;
        // Parented where it is, so a picked-up item flies from where it lay into the hand.
        if (nh::Transform* parent = HoldParent(*next)) next->transform().SetParent(parent, true);
        next->gameObject().SetActive(true);
        next->Equip(); // raises the equip event
        // A lowering move from an earlier change may still be running on this item and would pull
        // against the raise.
        nh::Tweens::KillTarget(next->transform());
        if (next->transform().parent()) nh::TweenLocalMove(next->transform(), HoldPosition(*next), RaiseSeconds);
        co_await nh::NextFrame();
        next = nextRef.Get();
        if (!next) {
            isBusy = false;
            co_return;
        }
        nh::TweenLocalRotate(next->transform(), next->HoldingRotation, RaiseSeconds);
        // EquippedItem changes only here, one frame after Equip. Until then it still names the old
        // item, so listeners to the equip event should not read the new item from it.
        EquippedItem = next;
        pReferences* refs = Refs(r);
        FirstPersonController* body = refs ? refs->firstPersonController.Get() : nullptr;
        // The underwater event goes only to the item in hand at that moment, so a newly raised
        // item is told the present state here.
        UnderWaterCheck(body && body->isSwimming);
        co_await nh::WaitSeconds(RaiseSeconds);
        if (ItemInteractable* held = nextRef.Get()) held->isBusyPickingUp = false;
        isBusy = false;
    } else {
        if (ItemInteractable* still = EquippedItem.Get()) still->Unequip();
        EquippedItem = nullptr;
        isBusy = false;
        Message::EquipItemEvent.Raise(nullptr);
    }
}

// Gate for the wheel and number keys: photo mode, a running change, the cantChangeItem lock, or a
// held item that may not be put away. An empty hand passes the last test.
bool Inventory::SwitchRefused() const {
    if (PhotoModeControl::ActiveIn(world())) return true;
    if (isBusy || cantChangeItem) return true;
    ItemInteractable* held = EquippedItem.Get();
    return held && !held->canUnEquip;
}

// Steps through the items plus one empty-hand place at index count. With 3 items, going up from
// index 2 gives 3, the empty hand, and the next step wraps to 0. Going down from 0 gives -1, also
// the empty hand, and from there 3 - 1 picks the last item.
void Inventory::ItemChangePressed(float axis) {
    if (SwitchRefused()) return;
    const int count = int(items.size());
    auto at = std::find(items.begin(), items.end(), EquippedItem);
    int position = EquippedItem && at != items.end() ? int(at - items.begin()) : count;
    position += axis > 0 ? 1 : -1;
    if (position > count) position = 0;
    const bool emptyHand = position == count || position < 0;
    StartChange(emptyHand ? nullptr : items[position].Get());
    PlayChangeAudio();
}

void Inventory::PlayChangeAudio() {
    if (nh::AudioSource* audio = itemChangeAudio.Get()) audio->Play();
}

void Inventory::NumberKeyItemChange(int key) {
    nh::Log::Info("NumberKeyItemChange: ", key);
    if (SwitchRefused()) return;
    const int count = int(items.size());
    // Key 1 is the first item and key 0 the tenth. A key past the end empties the hand: with 3
    // items, key 5 gives 4, is cut to 3, and 3 equals count.
    int position = key == 0 ? 9 : key - 1;
    if (position > count) position = count;
    nh::Log::Info("Item: ", position, " index: ", key);
    StartChange(position < count ? items[position].Get() : nullptr);
    PlayChangeAudio();
}

// Drops the held item along the camera's view, or along this object's own forward without a
// camera. An empty hand returns silently, while a refused drop raises InvalidX.
void Inventory::DropItem() {
    ItemInteractable* item = EquippedItem.Get();
    if (!item) return;
    pReferences* refs = Refs(r);
    nh::Transform* view = refs && refs->camera ? &refs->camera->transform() : nullptr;
    const nh::Vector3 from = view ? view->position() : transform().position();
    const nh::Vector3 forward = view ? view->forward() : transform().forward();
    if (!canDropItem || isBusy || item->FirstTimeEquip || !item->canUnEquip || item->isBusy ||
        !item->CanDropItem(from, forward)) {
        pReferences::InvalidX.Raise();
        return;
    }
    pReferences* player = Refs(r);
    const bool swimming = player && player->playerStates && player->playerStates->StateCheck() == PlayerMode::Swimming;
    // Water physics is switched off unless the player is swimming, so an item dropped while
    // swimming keeps the setting it has.
    if (!swimming) item->WaterPhysics(false);
    if (itemDropPt) item->transform().SetPosition(itemDropPt->position());
    item->Throw(forward);
    // Comes last because it forgets the item; the position and the throw need it first.
    ClearEquippedItem();
}

// The item must not be null. It leaves the list but EquippedItem is not touched, so a caller
// removing the held item must clear the hand too, as ClearEquippedItem does.
void Inventory::RemoveItem(ItemInteractable* item) {
    item->ColorDefault();
    item->LayerDefaultCollision();
    items.erase(std::remove(items.begin(), items.end(), nh::Ref<ItemInteractable>(item)), items.end());
}

void Inventory::ClearEquippedItem() {
    ItemInteractable* item = EquippedItem.Get();
    if (!item) return;
    RemoveItem(item);
    item->Unequip();
    EquippedItem = nullptr;
}

// Empties the hand but keeps the item in the list, so it can be chosen again. The null equip event
// is raised even if the hand was already empty.
void Inventory::ForceUnequipItem() {
    if (ItemInteractable* item = EquippedItem.Get()) item->Unequip();
    EquippedItem = nullptr;
    Message::EquipItemEvent.Raise(nullptr);
}

// Starts after the points already in itemPts, so a later call can only extend that list. The
// backpack list is replaced whole and is held back until GrabBackPack.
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

// Gives the same capacity and points as BackpackItem::Interact without the pickup's events, and
// hides the backpack object so it cannot be taken as well.
void Inventory::ForceBackpackUpgrade() {
    maxItems += backPackCapacity;
    GrabBackPack();
    if (nh::GameObject* pickup = backpack.Get()) pickup->SetActive(false);
}

// Returns all carried items to a pickable state. Chest slots are handed out in list order, and the
// lighter uses none if it has its own spawn: with the lighter, A and B carried, A gets slot 0 and
// B slot 1.
void Inventory::SendItemsToChest() {
    if (InventoryStealthMeter* meter = stealthMeter.Get(); meter && meter->HasLightMeter()) {
        meter->DropLightMeter();
        if (nh::GameObject* pickup = lightMeter.Get()) {
            pickup->SetActive(true);
            if (LightMeterSpawn) {
                pickup->transform().SetParent(LightMeterSpawn.Get(), true);
                pickup->transform().SetLocalPosition(nh::Vector3::zero());
            }
        }
    }
    size_t slot = 0;
    for (const nh::Ref<ItemInteractable>& ref : items) {
        ItemInteractable* item = ref.Get();
        if (!item) continue;
        RenderersToScenarioCollision(*item);
        item->Unequip();
        if (nh::Rigidbody* body = item->rigidbody.Get()) {
            body->SetVelocity(nh::Vector3::zero());
            body->SetIsKinematic(false);
        }
        if (nh::Collider* collider = item->collider.Get()) collider->SetEnabled(true);
        // Throw is not called on this path, so the drop event, the collider and the flare are
        // handled here.
        item->onDropEvent.Invoke();
        if (nh::GameObject* glint = item->flare.Get()) glint->SetActive(true);
        item->ResetToPickupable();
        nh::Transform* parent = nullptr;
        if (item->gameObject().name() == "Lighter Item" && lighterSpawn)
            parent = lighterSpawn.Get();
        else if (slot < chestSlots.size())
            parent = chestSlots[slot++].Get();
        if (parent) {
            TransformExtentions::SetParentZero(item->transform(), parent);
        } else {
            // More items than chest slots: the rest are left in front of the player rather than lost.
            nh::Log::Warning("Inventory: no chest slot left for ", item->gameObject().name(),
                             "; left at the drop point");
            item->transform().SetParent(nullptr, true);
            if (itemDropPt) item->transform().SetPosition(itemDropPt->position());
        }
        item->RespawnActions();
        item->gameObject().SetActive(true);
    }
    EquippedItem = nullptr;
    items.clear();
}

// Throws everything in one direction without the checks that DropItem makes, so locked items go
// too. Items not in hand may be inactive, so each is activated before its throw.
void Inventory::DropAllItems() {
    pReferences* refs = Refs(r);
    const nh::Vector3 forward = refs && refs->camera ? refs->camera->transform().forward() : transform().forward();
    for (const nh::Ref<ItemInteractable>& ref : items) {
        ItemInteractable* item = ref.Get();
        if (!item) continue;
        RenderersToScenarioCollision(*item);
        if (itemDropPt) item->transform().SetPosition(itemDropPt->position());
        item->gameObject().SetActive(true);
        item->Throw(forward);
    }
    EquippedItem = nullptr;
    items.clear();
}

// Items are switched off, detached and moved to the world origin, not destroyed; other references
// to them stay valid.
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

// Compares the whole object name, case included. Entries whose item no longer exists are skipped.
bool Inventory::CheckForItem(const std::string& name) const {
    return std::any_of(items.begin(), items.end(), [&](const nh::Ref<ItemInteractable>& item) {
        return item && item->gameObject().name() == name;
    });
}

// The carousel's exit runs while state_ still holds the old value and its enter after the new one
// is set. Asking for the current state does nothing.
void Inventory::ChangeState(States next) {
    const States previous = state_;
    if (previous == next) return;
    InventoryCarousel* carousel = GetComponentInChildren<InventoryCarousel>(true);
    if (carousel && previous == States::InventoryDisplay) carousel->InventoryDisplay_Exit();
    state_ = next;
    // The wheel and number keys must not change the hand while another state is active; they
    // return with Gameplay.
    if (previous == States::Gameplay && next != States::Gameplay) RemoveSwitchHandlers();
    if (carousel && next == States::InventoryDisplay) carousel->InventoryDisplay_Enter();
    if (next != States::Gameplay || previous == States::Gameplay) return;
    AddSwitchHandlers();
    // Closing the carousel brings the chosen item into the hand.
    if (isActiveAndEnabled()) StartChange(EquippedItem.Get());
}

// Passing through InventoryDisplay runs the carousel's enter and exit once. The return to Gameplay
// may start raising the held item, but the StartChange(nullptr) below replaces that change, so the
// hand ends empty while the list is kept.
void Inventory::LoadGameInventory() {
    ChangeState(States::InventoryDisplay);
    ChangeState(States::Gameplay);
    if (ItemInteractable* held = EquippedItem.Get()) held->Unequip();
    StartChange(nullptr);
}

void Inventory::ReEquipItem() {
    ItemInteractable* item = EquippedItem.Get();
    if (!item) return;
    if (nh::Transform* parent = HoldParent(*item)) item->transform().SetParent(parent, false);
    // A raise still in progress would overwrite the position and rotation set below.
    nh::Tweens::KillTarget(item->transform());
    item->transform().SetLocalPosition(HoldPosition(*item));
    item->transform().SetLocalEulerAngles(item->HoldingRotation);
}

void Inventory::UnderWaterCheck(bool underwater) {
    ItemInteractable* item = EquippedItem.Get();
    if (!item) return;
    if (underwater)
        item->onUnderwaterEvent.Invoke();
    else
        item->onExitWaterEvent.Invoke();
}

void Inventory::AddSwitchHandlers() {
    nh::InputPlayer* player = InputPlayerZero();
    // Does nothing while handlers are registered, so Start, OnEnable and ChangeState can all call
    // this without one press counting twice.
    if (!player || !switchHandlers_.empty()) return;
    using Type = nh::InputActionEventType;
    // Handlers resolve this reference at each press and do nothing once the inventory is gone.
    nh::Ref<Inventory> self(this);
    auto onChange = [self](const nh::InputActionEventData& data) {
        if (Inventory* inventory = self.Get()) inventory->ItemChangePressed(data.GetAxis());
    };
    switchHandlers_.push_back(player->AddInputEventHandler(onChange, Type::ButtonJustPressed, "Item Change"));
    switchHandlers_.push_back(player->AddInputEventHandler(onChange, Type::NegativeButtonJustPressed, "Item Change"));
    for (int key = 0; key <= 9; ++key) {
        const std::string action = std::to_string(key);
        switchHandlers_.push_back(player->AddInputEventHandler(
            [self, key](const nh::InputActionEventData&) {
                if (Inventory* inventory = self.Get()) inventory->NumberKeyItemChange(key);
            },
            Type::ButtonJustPressed, action));
    }
}

void Inventory::RemoveSwitchHandlers() {
    if (nh::InputPlayer* player = InputPlayerZero())
        for (int id : switchHandlers_) player->RemoveInputEventHandler(id);
    // Cleared even without an input player; otherwise AddSwitchHandlers would take the old ids for
    // live handlers and register nothing.
    switchHandlers_.clear();
}

// Sets the state directly rather than through ChangeState, so no item change starts here.
void Inventory::Start() {
    started_ = true;
    state_ = States::Gameplay;
    AddSwitchHandlers();
}

void Inventory::OnEnable() {
    Message::ClearHoldingItemPlayerEvent.Add(this, &Inventory::ClearEquippedItem);
    Message::InventoryFullCheckEvent.Add(this, &Inventory::InventoryFullCheck);
    Message::Ui::ResolutionChangeEvent.Add(this, &Inventory::ReEquipItem);
    Message::isUnderwaterEvent.Add(this, &Inventory::UnderWaterCheck);
    // Switching comes back with the component; at first enable Start registers it.
    if (started_ && state_ == States::Gameplay) AddSwitchHandlers();
}

// Must mirror OnEnable: an event added there and not removed here would still reach a disabled
// inventory.
void Inventory::OnDisable() {
    Message::ClearHoldingItemPlayerEvent.Remove(this, &Inventory::ClearEquippedItem);
    Message::InventoryFullCheckEvent.Remove(this, &Inventory::InventoryFullCheck);
    Message::Ui::ResolutionChangeEvent.Remove(this, &Inventory::ReEquipItem);
    Message::isUnderwaterEvent.Remove(this, &Inventory::UnderWaterCheck);
    RemoveSwitchHandlers();
    if (InventoryCarousel* carousel = GetComponentInChildren<InventoryCarousel>(true)) carousel->RemoveHandlers();
}

namespace {
// The taken backpack turns on the inventory screen for as long as that exists.
nh::Routine SpinForever(nh::Ref<nh::Transform> spinning) {
    while (true) {
        co_await nh::NextFrame();
        nh::Transform* t = spinning.Get();
        if (!t) co_return;
        // Scaled by frame time, so the speed does not depend on the frame rate: a 0.02 s frame
        // turns it by a fiftieth of SpinDegreesPerSecond.
        t->Rotate({0, BackpackItem::SpinDegreesPerSecond * nh::Time::deltaTime(), 0}, true);
    }
}
} // namespace

void BackpackItem::Interact() {
    if (isBusy) return;
    // Not reset in this method, so a second press during the collect flight cannot add the
    // capacity again.
    isBusy = true;
    if (nh::Transform* spin = uiBackpack.Get()) nh::Scheduler::RunLinked(SpinForever(spin), *spin);
    OnPickUp.Invoke();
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
    BulletReserve::Bullets += 1;
    if (nh::Text* text = bulletCount.Get()) text->SetText("Bullets: " + std::to_string(BulletReserve::Bullets));
    Message::PickupCollectEvent.Raise(&transform());
    // Raised after the count has gone up, so a listener that reads BulletReserve gets the new
    // number.
    Message::BulletCountChange.Raise();
}

// The field "cantChangeItem" and the operation "CantChangeItem" differ only in their first letter,
// so keep the case exact when editing these strings.
NH_REGISTER(Inventory, "Inventory")
    .Field("r", &Inventory::r)
    .Field("maxItems", &Inventory::maxItems)
    .Field("backPackCapacity", &Inventory::backPackCapacity)
    .Field("changeItemDuration", &Inventory::changeItemDuration)
    .Field("headHoldOffset", &Inventory::headHoldOffset)
    .Field("bodyHoldOffset", &Inventory::bodyHoldOffset)
    .Field("chestSlots", &Inventory::chestSlots)
    .Field("LightMeterSpawn", &Inventory::LightMeterSpawn)
    .Field("lightMeter", &Inventory::lightMeter)
    .Field("stealthMeter", &Inventory::stealthMeter)
    .Field("lighterSpawn", &Inventory::lighterSpawn)
    .Field("itemDropPt", &Inventory::itemDropPt)
    .Field("itemChangeAudio", &Inventory::itemChangeAudio)
    .Field("backpack", &Inventory::backpack)
    .Field("totalItemPts", &Inventory::totalItemPts)
    .Field("inventoryCanvas", &Inventory::inventoryCanvas)
    .Field("cantChangeItem", &Inventory::cantChangeItem)
    .Field("canDropItem", &Inventory::canDropItem)
    .Op("DropItem", &Inventory::DropItem)
    .Op("ForceUnequipItem", &Inventory::ForceUnequipItem)
    .Op("ForceBackpackUpgrade", &Inventory::ForceBackpackUpgrade)
    .Op("SendItemsToChest", &Inventory::SendItemsToChest)
    .Op("DropAllItems", &Inventory::DropAllItems)
    .Op("ClearInventory", &Inventory::ClearInventory)
    .Op("CheckForItem", &Inventory::CheckForItem)
    .Op("CantChangeItem", &Inventory::CantChangeItem)
    .Op("ChangeLightMeterSpawn", &Inventory::ChangeLightMeterSpawn)
    .Op("LoadGameInventory", &Inventory::LoadGameInventory);

NH_REGISTER(BackpackItem, "BackpackItem")
    .Base<Interactable>()
    .Field("playerInventory", &BackpackItem::playerInventory)
    .Field("uiBackpack", &BackpackItem::uiBackpack)
    .Field("OnPickUp", &BackpackItem::OnPickUp);
NH_REGISTER(InteractableBullet, "InteractableBullet")
    .Base<Interactable>()
    .Field("bulletCount", &InteractableBullet::bulletCount);

} // namespace OrsolinClone

namespace GraphTasks {

// True means that no item change is running. An unassigned value, or a component of another type,
// also gives true, so a graph waiting on this condition is not held up.
bool CheckInventoryBusy::OnCheck() {
    auto* inventory = dynamic_cast<OrsolinClone::Inventory*>(inv.value().Get());
    if (!inventory) {
        nh::Log::Warning("You forgot to assign Inventory. This will return true, just so whatever Condtion works");
        return true;
    }
    return !inventory->isBusy;
}

NH_REGISTER_TASKS(Inventory) {
    nh::TaskRegistry::Condition<CheckInventoryBusy>("CheckInventoryBusy")
        .Param("inv", &CheckInventoryBusy::inv, nh::VarType{nh::VarKind::Component, nh::VarKind::None, "Inventory"});
}

} // namespace GraphTasks
