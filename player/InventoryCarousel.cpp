/*
 * Runs the carousel screen on which carried items stand on a ring, followed by one slot for the
 * empty hand. InventoryDisplay_Enter lays out the ring, picks the starting slot and hooks up the
 * input; InventoryDisplay_Exit undoes this and parks the items again. Between the two, input
 * handlers turn the ring, equip the selected slot or drop its item. Equipping and dropping finish
 * in short routines that then return the player to the previous mode. The item list, the item in
 * hand and the busy flag live in Inventory, so changes here act on it directly.
 */
#include "player/InventoryCarousel.h"

#include <algorithm>

#include "core/input/MobileController.h"
#include "core/language/LanguageController.h"
#include "core/language/LocalizerTool.h"
#include "core/ui/UIHighlightCheck.h"
#include "core/util/StringExtentions.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/object/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/time/Routine.h"
#include "engine/time/Scheduler.h"
#include "engine/time/Time.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/Graphic.h"
#include "interactables/ItemInteractable.h"
#include "interactables/decl/LockpickItem.h"
#include "player/Inventory.h"
#include "player/PlayerStates.h"
#include "player/pReferences.h"

namespace OrsolinClone {

using Tessoral::Tools::Language::LanguageController;

namespace {

// Fills "{0}", "{1}", ... of a localized format; a placeholder without an argument stays as written.
std::string FillFormat(std::string format, std::initializer_list<std::string> args) {
    return StringExtentions::FillPlaceholders(std::move(format), std::vector<std::string>(args));
}

bool Highlighted(const nh::Ref<UIHighlightCheck>& button) {
    const UIHighlightCheck* check = button.Get();
    return check && check->isHighlighted;
}

void SetActive(const nh::Ref<nh::GameObject>& object, bool active) {
    if (nh::GameObject* o = object.Get()) o->SetActive(active);
}

// Looked up afresh on each use, and null when there is no current world, so callers have to check
// it.
nh::InputPlayer* InputPlayer0() {
    nh::World* world = nh::World::CurrentOrNull();
    return world ? nh::InputSystem::Of(*world).GetPlayer(0) : nullptr;
}

} // namespace

void InventoryCarousel::Awake() {
    // An inventory that is already assigned is kept; the search through the parents is only the
    // fallback.
    if (!inventory) inventory = GetComponentInParent<Inventory>(true);
}

Inventory* InventoryCarousel::Inv() const { return inventory.Get(); }

// Null for a slot out of range as well as for an entry whose item is gone, so callers need just
// one check.
ItemInteractable* InventoryCarousel::ItemAt(int slot) const {
    Inventory* inv = Inv();
    if (!inv || slot < 0 || slot >= int(inv->items.size())) return nullptr;
    return inv->items[slot].Get();
}

nh::Transform* InventoryCarousel::Point(int slot) const {
    Inventory* inv = Inv();
    if (!inv || slot < 0) return nullptr;
    if (slot < int(inv->itemPts.size())) return inv->itemPts[slot].Get();
    // The points in use are always the first of the authored ones; until the difficulty has sized them
    // (a new game before anything set the size) the authored points serve in the same order.
    if (slot < int(inv->totalItemPts.size())) return inv->totalItemPts[slot].Get();
    return nullptr;
}

// The angle has to be set before the position, because the position is taken along the point's own
// forward direction. Without a spinner the point is turned but stays where it is.
void InventoryCarousel::PlacePoint(nh::Transform& point, int slot) const {
    point.SetLocalEulerAngles({0, SlotAngle(slot), 0});
    if (nh::Transform* centre = spinner.Get()) point.SetPosition(centre->position() + point.forward() * spinnerRadius);
}

void InventoryCarousel::InventoryDisplay_Enter() {
    Inventory* inv = Inv();
    if (!inv) return;
    // The empty hand takes the slot right after the last item, so the ring needs one point more
    // than there are items. With 3 items, slots 0 to 2 hold them, handSlot is 3 and totalSlots is
    // 4; if itemPts has only 3 entries, Point(3) falls through to totalItemPts.
    const int count = int(inv->items.size());
    totalSlots = count + 1;
    handSlot = count;
    for (int i = 0; i < count; ++i) {
        ItemInteractable* item = ItemAt(i);
        if (!item) continue;
        nh::Transform* point = Point(i);
        if (!point) {
            // The difficulty sizes the points with the capacity; an item past them stays parked.
            nh::Log::Warning("InventoryCarousel: no ring point for slot ", i, " (", item->gameObject().name(), ")");
            continue;
        }
        item->transform().SetLocalPosition(nh::Vector3::zero());
        PlacePoint(*point, i);
        item->transform().SetParent(point, false);
        item->transform().SetLocalPosition(item->InventoryPos);
        item->transform().SetLocalEulerAngles(item->InventoryRot);
        item->transform().SetLocalScale(item->InventoryScale);
        item->gameObject().SetActive(true);
        item->EndFirstTimeExamine();
        item->OnInventory();
    }
    if (nh::Transform* handPoint = Point(handSlot)) {
        PlacePoint(*handPoint, handSlot);
        nh::Log::Info(handPoint->gameObject().name());
        if (nh::Transform* mesh = emptyItemMesh.Get()) {
            mesh->SetParent(handPoint, false);
            mesh->SetLocalPosition({0, 1, 0});
            mesh->gameObject().SetActive(true);
        }
    }

    ItemInteractable* held = inv->EquippedItem.Get();
    // The ring opens on the item in hand. With nothing held, or a held item that is not in the
    // list, it opens on the empty hand.
    auto at = std::find(inv->items.begin(), inv->items.end(), inv->EquippedItem);
    SetItemSelected(held && at != inv->items.end() ? int(at - inv->items.begin()) : handSlot);

    if (nh::Transform* centre = spinner.Get()) {
        // The centre gets the negated angle of the selected slot, countering the one PlacePoint
        // gave it. It is set at once here, while later turns are tweened; only the rise from the
        // lowered height is animated on opening.
        centre->SetLocalEulerAngles({0, -SlotAngle(itemSelectedData), 0});
        nh::TweenLocalMove(*centre, nh::Vector3::zero(), RiseSeconds);
    }
    if (nh::Camera* camera = camInventory.Get()) camera->gameObject().SetActive(true);
    // With no items the ring has a single slot, so there is nothing to turn to and the arrows stay
    // hidden.
    SetActive(arrowsUi, count > 0);
    if (nh::Text* picks = lockpicksTextUi.Get())
        picks->SetText(FillFormat(LanguageController::GetStringForEntryByGUID(LockpicksGUID),
                                  {std::to_string(LockpickItem::lockpickCount)}));
    SetActive(touchButtonsUi, MobileController::isTouchControls);
    SetActive(canvas, true);
    open_ = true;
    AddHandlers();
}

// Closes the screen in whatever state it is in: running routines and spinner tweens are stopped
// before anything is moved back, so none of them can go on moving the ring afterwards.
void InventoryCarousel::InventoryDisplay_Exit() {
    if (nh::Scheduler::IsRunning(rotateItemPtHandle)) nh::Scheduler::Kill(rotateItemPtHandle);
    // A take or drop still waiting when the screen closes by other means is dropped with it: its
    // return to the mode before would otherwise reopen the screen from the mode it closed into.
    if (nh::Scheduler::IsRunning(pendingRoutine_)) nh::Scheduler::Kill(pendingRoutine_);
    pendingRoutine_ = {};
    if (nh::Transform* centre = spinner.Get()) {
        nh::Tweens::KillTarget(*centre);
        // Leaves the ring lowered, which is where the rise in InventoryDisplay_Enter starts from
        // next time.
        centre->SetLocalPosition({0, LoweredHeight, 0});
    }
    if (nh::Camera* camera = camInventory.Get()) camera->gameObject().SetActive(false);
    SetActive(canvas, false);
    if (Inventory* inv = Inv()) {
        pReferences* refs = inv->r.Get();
        nh::Transform* holder = refs ? refs->itemHolder.Get() : nullptr;
        // Every listed item is parked, the one in hand included: back under the holder, at its
        // initial scale and inactive. The scale has to be restored because InventoryDisplay_Enter
        // replaced it with InventoryScale.
        for (const nh::Ref<ItemInteractable>& ref : inv->items) {
            ItemInteractable* item = ref.Get();
            if (!item) continue;
            if (holder) item->transform().SetParent(holder, false);
            item->transform().SetLocalScale(item->InitialScale);
            item->transform().SetLocalPosition({0, -0.5f, 0});
            item->gameObject().SetActive(false);
        }
    }
    RemoveHandlers();
    open_ = false;
    pending_ = false;
}

// Moves the selection. The old spin is stopped and its point turned back to its slot angle first,
// which needs the old itemSelectedData; that is why the field is updated last and writeUi gets the
// slot as an argument.
void InventoryCarousel::SetItemSelected(int slot) {
    if (nh::Scheduler::IsRunning(rotateItemPtHandle)) nh::Scheduler::Kill(rotateItemPtHandle);
    if (nh::Transform* previous = Point(itemSelectedData))
        previous->SetLocalEulerAngles({0, SlotAngle(itemSelectedData), 0});
    if (nh::Transform* point = Point(slot))
        rotateItemPtHandle = nh::Scheduler::RunLinked(rotateItemPt(nh::Ref<nh::Transform>(point)), *this);
    writeUi(slot);
    itemSelectedData = slot;
}

// Never ends by itself; SetItemSelected or InventoryDisplay_Exit kills it through its handle.
// Scaling by the frame time keeps the spin speed independent of the frame rate.
nh::Routine InventoryCarousel::rotateItemPt(nh::Ref<nh::Transform> point) {
    for (;;) {
        if (nh::Transform* p = point.Get())
            p->SetLocalRotation(
                p->localRotation() *
                nh::Quaternion::AngleAxis(ItemPointSpinSpeed * nh::Time::deltaTime(), nh::Vector3::up()));
        co_await nh::NextFrame();
    }
}

std::string InventoryCarousel::SlotName(int slot) const {
    if (slot == handSlot) return LanguageController::GetStringForEntryByGUID(EmptyHandGUID);
    ItemInteractable* item = ItemAt(slot);
    if (!item) return {};
    const Inventory* inv = Inv();
    // Slots count from 0 but are shown from 1, against the capacity and not the number carried:
    // slot 1 with maxItems 3 reads as the item's name followed by "2/3".
    return FillFormat("{0} {1}/{2}",
                      {item->ItemInteractionString(), std::to_string(slot + 1), std::to_string(inv->maxItems)});
}

void InventoryCarousel::writeUi(int slot) {
    nh::Text* name = ItemTextUi.Get();
    nh::Text* description = DescriptionTextUi.Get();
    if (name) name->SetText(SlotName(slot));
    if (description) {
        ItemInteractable* item = slot == handSlot ? nullptr : ItemAt(slot);
        description->SetText(item ? item->GetTranslatedExamineString() : std::string());
    }
    LocalizerTool::BestFitText(description, true, true);
    LocalizerTool::BestFitText(PlainLabel{name});
}

// Inventory's isBusy is the lock: further turns are ignored until the tween completes. Only the
// sign of axis picks the direction; negativePressed goes no further than the log.
void InventoryCarousel::turnSpinner(float axis, bool negativePressed) {
    Inventory* inv = Inv();
    if (!inv || !open_ || inv->isBusy) return;
    inv->isBusy = true;
    nh::Log::Info(axis, " ~ ", negativePressed);
    // Wraps at both ends. With totalSlots 4, forward from 3 gives 4 % 4 = 0, and back from 0 gives
    // (4 + 0 - 1) % 4 = 3; adding totalSlots first keeps the left side from going negative.
    const int next = axis > 0 ? (itemSelectedData + 1) % totalSlots : (totalSlots + itemSelectedData - 1) % totalSlots;
    SetItemSelected(next);
    nh::Ref<Inventory> owner(inv);
    if (nh::Transform* centre = spinner.Get()) {
        // The callback holds a reference and checks it, since the inventory may be gone by the
        // time the turn ends.
        nh::TweenLocalRotate(*centre, {0, -SlotAngle(next), 0}, spinnerTurnDuration, nh::RotateMode::Fast)
            .OnComplete([owner] {
                if (Inventory* i = owner.Get()) i->isBusy = false;
            });
    } else {
        inv->isBusy = false;
    }
    if (nh::AudioSource* audio = rotateSpinnerAudioSource.Get()) audio->Play();
}

void InventoryCarousel::equipSelected() {
    Inventory* inv = Inv();
    if (!inv || !open_ || pending_) return;
    // While either of these buttons is highlighted, the press does not equip anything.
    if (Highlighted(DocumentViewBtn) || Highlighted(MenuBtn)) return;
    pending_ = true;
    // The old item is unequipped before EquippedItem is overwritten, as the reference to it is
    // lost after that. Choosing the item already in hand unequips and equips it again; choosing
    // the hand slot leaves EquippedItem empty.
    if (ItemInteractable* held = inv->EquippedItem.Get()) held->Unequip();
    ItemInteractable* chosen = itemSelectedData == handSlot ? nullptr : ItemAt(itemSelectedData);
    inv->EquippedItem = chosen;
    if (chosen) chosen->Equip();
    pendingRoutine_ = nh::Scheduler::RunLinked(EquipThenLeave(), *this);
}

void InventoryCarousel::dropSelected() {
    Inventory* inv = Inv();
    if (!inv || !open_ || pending_ || itemSelectedData == handSlot) return;
    ItemInteractable* chosen = ItemAt(itemSelectedData);
    if (!chosen) return;
    pending_ = true;
    // DropItem takes no argument, so the chosen item is made the equipped one before the routine
    // calls it.
    inv->EquippedItem = chosen;
    pendingRoutine_ = nh::Scheduler::RunLinked(DropThenLeave(nh::Ref<ItemInteractable>(chosen)), *this);
}

// pending_ stays set across the wait, so a second press of equip or drop in that time is ignored.
nh::Routine InventoryCarousel::EquipThenLeave() {
    co_await nh::NextFrame();
    pendingRoutine_ = {}; // leaving the screen below must not stop this routine
    ReturnToLastMode();
    pending_ = false;
}

nh::Routine InventoryCarousel::DropThenLeave(nh::Ref<ItemInteractable> item) {
    co_await nh::NextFrame();
    if (Inventory* inv = Inv()) inv->DropItem();
    co_await nh::NextFrame();
    pendingRoutine_ = {};
    ReturnToLastMode();
    // The item still has the scale it was given on the ring. InventoryDisplay_Exit restores only
    // items in the inventory's list, so one that has left the list needs it done here.
    if (ItemInteractable* dropped = item.Get()) dropped->transform().SetLocalScale(dropped->InitialScale);
    pending_ = false;
}

void InventoryCarousel::ReturnToLastMode() {
    Inventory* inv = Inv();
    pReferences* refs = inv ? inv->r.Get() : nullptr;
    if (PlayerStates* states = refs ? refs->playerStates.Get() : nullptr) states->LastState();
}

// Clearing the old handlers first means a repeated call cannot register the same action twice. The
// lambdas hold a checked reference, so an event arriving after the carousel is destroyed does
// nothing.
void InventoryCarousel::AddHandlers() {
    RemoveHandlers();
    nh::InputPlayer* player = InputPlayer0();
    if (!player) return;
    nh::Ref<InventoryCarousel> self(this);
    auto turn = [self](const nh::InputActionEventData& data) {
        if (InventoryCarousel* c = self.Get()) c->turnSpinner(data.axis, data.negative);
    };
    auto equip = [self](const nh::InputActionEventData&) {
        if (InventoryCarousel* c = self.Get()) c->equipSelected();
    };
    auto drop = [self](const nh::InputActionEventData&) {
        if (InventoryCarousel* c = self.Get()) c->dropSelected();
    };
    using Type = nh::InputActionEventType;
    int* slot = handlers_;
    // Two actions with two directions each, plus the three below, fill seven entries; handlers_
    // must have room for each handler added here.
    for (const char* action : {"Item Change", "Strafe"}) {
        *slot++ = player->AddInputEventHandler(turn, Type::ButtonJustPressed, action);
        *slot++ = player->AddInputEventHandler(turn, Type::NegativeButtonJustPressed, action);
    }
    *slot++ = player->AddInputEventHandler(equip, Type::ButtonJustPressed, "Jump");
    *slot++ = player->AddInputEventHandler(equip, Type::ButtonJustPressed, "Action");
    *slot++ = player->AddInputEventHandler(drop, Type::ButtonJustPressed, "Drop Item");
}

// An id of 0 marks an unused entry. Entries are zeroed even without a player, so calling this
// repeatedly does no harm.
void InventoryCarousel::RemoveHandlers() {
    nh::InputPlayer* player = InputPlayer0();
    for (int& handler : handlers_) {
        if (handler != 0 && player) player->RemoveInputEventHandler(handler);
        handler = 0;
    }
}

void InventoryCarousel::OnDisable() { RemoveHandlers(); }

// Only the references and tuning values are registered; running state such as open_, pending_ and
// the slot numbers is not.
NH_REGISTER(InventoryCarousel, "InventoryCarousel")
    .Field("inventory", &InventoryCarousel::inventory)
    .Field("camInventory", &InventoryCarousel::camInventory)
    .Field("DocumentViewBtn", &InventoryCarousel::DocumentViewBtn)
    .Field("MenuBtn", &InventoryCarousel::MenuBtn)
    .Field("spinner", &InventoryCarousel::spinner)
    .Field("spinnerRadius", &InventoryCarousel::spinnerRadius)
    .Field("spinnerTurnDuration", &InventoryCarousel::spinnerTurnDuration)
    .Field("emptyItemMesh", &InventoryCarousel::emptyItemMesh)
    .Field("canvas", &InventoryCarousel::canvas)
    .Field("ItemTextUi", &InventoryCarousel::ItemTextUi)
    .Field("DescriptionTextUi", &InventoryCarousel::DescriptionTextUi)
    .Field("lockpicksTextUi", &InventoryCarousel::lockpicksTextUi)
    .Field("arrowsUi", &InventoryCarousel::arrowsUi)
    .Field("touchButtonsUi", &InventoryCarousel::touchButtonsUi)
    .Field("rotateSpinnerAudioSource", &InventoryCarousel::rotateSpinnerAudioSource);

} // namespace OrsolinClone
