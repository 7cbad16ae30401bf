/*
 * Moves items and bear traps between the live scene and the save cache, and keeps the lists of
 * traps that a save walks. An item's record and its extra data are stored under the object's name,
 * so an item must have the same name at load as at save. Traps are stored as two whole lists
 * instead, and a load replaces the scene's traps with new copies of the templates. A killer trap
 * is registered as an item as well as a trap, so dropping one means clearing both lists. The
 * player's inventory decides whether a loaded object is carried or placed in the world.
 */
#include <algorithm>

#include "core/save/SaveFile.h"
#include "core/util/InstanceParent.h"
#include "engine/base/Log.h"
#include "engine/data/Instantiate.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/store/KeyValueFile.h"
#include "flow/save/SavingManager.h"
#include "interactables/CabinetsInteractable.h"
#include "interactables/ItemInteractable.h"
#include "interactables/RevolverInteractable.h"
#include "interactables/SafeBearTrapInteractable.h"
#include "player/Inventory.h"
#include "player/pReferences.h"

using OrsolinClone::ItemInteractable;
using OrsolinClone::SafeBearTrapInteractable;

namespace {

// Compares addresses, not names, so two traps that share a name remain two entries. A null
// `object` would match an entry whose object is gone; the callers rule out null first.
bool Holds(const std::vector<nh::Ref<nh::GameObject>>& list, const nh::GameObject* object) {
    return std::any_of(list.begin(), list.end(), [&](const nh::Ref<nh::GameObject>& e) { return e.Get() == object; });
}

// Null when there is no player or the player has no inventory; callers then count nothing as
// carried and leave loaded objects in the world.
OrsolinClone::Inventory* InventoryOf(const nh::Ref<OrsolinClone::pReferences>& player) {
    OrsolinClone::pReferences* refs = player.Get();
    return refs ? refs->inventory.Get() : nullptr;
}

// Without the null check on `item`, an entry whose item is gone would count as a match.
bool Carries(OrsolinClone::Inventory* inventory, const ItemInteractable* item) {
    if (!inventory || !item) return false;
    return std::any_of(inventory->items.begin(), inventory->items.end(),
                       [&](const nh::Ref<ItemInteractable>& carried) { return carried.Get() == item; });
}

nh::Transform* RunTimeParent() {
    InstanceParent* parent = InstanceParent::i.Get();
    return parent ? parent->Transform.Get() : nullptr;
}

} // namespace

// A hazard trap announces itself each time it is enabled and a killer trap when it is made: an object
// already registered is not added again, so one trap never turns into several records (nor a killer
// trap into a second name).
void SavingManager::AddBearTrapToItems(nh::GameObject* beartrap) {
    if (!beartrap) return;
    nh::Log::Info("Add Bear Trap");
    // The component decides the kind: without it the object is a hazard, which goes into one list
    // and keeps its name.
    if (!beartrap->GetComponent<SafeBearTrapInteractable>()) {
        if (!Holds(savedBearTraps, beartrap)) savedBearTraps.emplace_back(beartrap);
        return;
    }
    if (Holds(savedSafeBearTraps, beartrap)) return;
    if (!Holds(savedItems, beartrap)) savedItems.emplace_back(beartrap);
    // Added before the rename so that the count includes this trap: with one killer trap already
    // listed, a new "trap" becomes "trap_2".
    savedSafeBearTraps.emplace_back(beartrap);
    beartrap->SetName(beartrap->name() + "_" + std::to_string(savedSafeBearTraps.size()));
}

void SavingManager::RemoveBearTrapItems(nh::GameObject* beartrap) {
    if (!beartrap || savedBearTraps.empty()) return;
    // Looks for the name, not the address, and takes out at most the first match. Entries whose
    // object is gone are passed over before their name is read.
    const auto found =
        std::find_if(savedBearTraps.begin(), savedBearTraps.end(),
                     [&](const nh::Ref<nh::GameObject>& e) { return e && e->name() == beartrap->name(); });
    if (found != savedBearTraps.end()) savedBearTraps.erase(found);
}

void SavingManager::SaveItemStruct(nh::GameObject* object) {
    if (!object) return;
    nh::Log::Info("Saving... ", object->name(), " ", SaveFile::Current);
    ItemInteractable* item = object->GetComponent<ItemInteractable>();
    if (!item) {
        nh::Log::Info(object->name(), " does not have ItemInteractable component");
        return;
    }
    // The item's own reference wins over a search of the object. LoadItemStruct chooses in the
    // same order, so both work on the same collider and body.
    nh::Collider* collider = item->collider ? item->collider.Get() : object->GetComponent<nh::Collider>();
    nh::Rigidbody* body = item->rigidbody ? item->rigidbody.Get() : object->GetComponent<nh::Rigidbody>();
    Item record;
    record.isColliderActive = collider && collider->enabled();
    record.isFlareActive = item->flare && item->flare->activeSelf();
    record.isKinematic = body && body->isKinematic();
    record.inInventory = Carries(InventoryOf(player), item);
    record.placedInPuzzle = item->PlacedInPuzzle;
    record.parent = object->transform().parent();
    // The pose is in world space, so it can be restored even if the saved parent no longer
    // resolves.
    record.position = object->transform().position();
    record.rotation = object->transform().rotation();
    record.isFirstTimeEquip = item->FirstTimeEquip;
    record.isActive = object->activeSelf();
    record.isUnuseable = item->unuseable;
    item->SaveUniqueData(object->name());
    SaveFile::GetCache().Save(object->name(), record);
}

void SavingManager::LoadItemStruct(nh::GameObject* object) {
    if (!object) return;
    Item record;
    // With no record the object stays just as the scene made it.
    if (!SaveFile::GetCache().TryLoad(object->name(), record)) {
        nh::Log::Info(object->name(), " key didn't exist");
        return;
    }
    ItemInteractable* item = object->GetComponent<ItemInteractable>();
    if (!item) return;
    nh::Collider* collider = item->collider ? item->collider.Get() : object->GetComponent<nh::Collider>();
    nh::Rigidbody* body = item->rigidbody ? item->rigidbody.Get() : object->GetComponent<nh::Rigidbody>();
    if (collider) collider->SetEnabled(record.isColliderActive);
    if (nh::GameObject* flare = item->flare.Get()) flare->SetActive(record.isFlareActive);
    if (body) body->SetIsKinematic(record.isKinematic);
    item->FirstTimeEquip = record.isFirstTimeEquip;
    item->LoadUniqueData(object->name());
    // Set after LoadUniqueData, so the record has the last word on this flag.
    item->unuseable = record.isUnuseable;
    OrsolinClone::Inventory* inventory = InventoryOf(player);
    bool placed = false;
    if (record.inInventory && inventory) {
        nh::Log::Info("Add item to inventory: ", object->name());
        // A refused pickup leaves `placed` false, and the item then goes to its saved place in the
        // world instead of being lost.
        placed = inventory->PickupItem(item);
        if (placed) item->Unequip();
    }
    if (!placed) {
        item->PlacedInPuzzle = record.placedInPuzzle;
        bool inCabinet = false;
        if (nh::Transform* parent = record.parent.Get()) {
            object->transform().SetParent(parent, true);
            inCabinet = parent->GetComponent<OrsolinClone::CabinetsInteractable>() != nullptr;
        }
        // Comes after the reparenting, so the saved world pose holds wherever the parent is now.
        object->transform().SetPositionAndRotation(record.position, record.rotation);
        // Must follow the world pose, since the local position is derived from it. In a cabinet
        // just the x offset survives: a local (0.3, 0.02, -0.1) becomes (0.3, 0, 0).
        if (inCabinet) {
            const nh::Vector3 local = object->transform().localPosition();
            object->transform().SetLocalPosition({local.x, 0, 0});
        }
    }
    // Comes after the pickup, so the saved flag overrides any switching done there.
    object->SetActive(record.isActive);
    // An item saved as active but with its collider off ends up inactive if it has
    // DisableIfNoCollider. An item with no collider at all is not affected.
    if (collider && !collider->enabled() && item->DisableIfNoCollider) object->SetActive(false);
}

// The revolver's own hooks: its cylinder under "<name>_reload", and the shared reserve under "Bullets".
void SavingManager::SaveGunStruct(RevolverInteractable* g) {
    if (g) g->SaveState(SaveFile::GetCache());
}

void SavingManager::LoadGunStruct(RevolverInteractable* g) {
    if (g) g->LoadState(SaveFile::GetCache());
}

void SavingManager::DiscardTrap(nh::GameObject* trap) {
    if (!trap) return;
    // The inventory lets go first, so it keeps no reference to a destroyed trap.
    if (OrsolinClone::Inventory* inventory = InventoryOf(player))
        std::erase_if(inventory->items,
                      [&](const nh::Ref<ItemInteractable>& e) { return e && &e->gameObject() == trap; });
    trap->SetActive(false);
    world().Destroy(*trap);
}

void SavingManager::SaveBearTraps() {
    savedBearTrapsData.clear();
    savedSafeBearTrapsData.clear();
    for (const auto& entry : savedBearTraps) {
        nh::GameObject* trap = entry.Get();
        // A hazard that is switched off, itself or through a parent, gets no record and so is not
        // made again by a load. Killer traps below have no such test.
        if (!trap || !trap->activeInHierarchy()) continue;
        savedBearTrapsData.push_back({false, trap->transform().position(), trap->transform().parent()});
    }
    OrsolinClone::Inventory* inventory = InventoryOf(player);
    for (const auto& entry : savedSafeBearTraps) {
        nh::GameObject* trap = entry.Get();
        SafeBearTrapInteractable* safe = trap ? trap->GetComponent<SafeBearTrapInteractable>() : nullptr;
        // A trap that has caught the killer is spent (it lets go and fades away): no record, or a load
        // would hand it back as a fresh trap.
        if (!safe || safe->caughtKiller) continue;
        savedSafeBearTrapsData.push_back(
            {safe->isSetUp, trap->transform().position(), trap->transform().parent(), Carries(inventory, safe)});
    }
    // Written even when empty: a save with no traps left still has its key, whereas a missing key
    // makes LoadBearTraps leave the scene's own traps alone.
    SaveFile::GetCache().Save("BearTrapsDataList", savedBearTrapsData);
    SaveFile::GetCache().Save("SafeBearTrapsDataList", savedSafeBearTrapsData);
}

void SavingManager::LoadBearTraps() {
    nh::KeyValueFile& file = SaveFile::GetCache();
    std::vector<BearTrapStruct> hazards;
    if (file.TryLoad("BearTrapsDataList", hazards)) {
        // The records bring back every trap the save knew: the ones this scene made on its own go, or
        // the house would hold each of them twice.
        for (const auto& old : savedBearTraps) DiscardTrap(old.Get());
        // Cleared before the copies are made, as a hazard registers itself when enabled and its
        // new entry would be wiped by a later clear.
        savedBearTraps.clear();
        for (size_t i = 0; i < hazards.size(); ++i) {
            nh::GameObject* copy = nh::InstantiateTemplate(BearTrap_Template, hazards[i].parent.Get());
            if (!copy) {
                nh::Log::Error("SavingManager: the bear trap template '", BearTrap_Template, "' could not be made");
                // The same template serves the whole list, so one failure ends the loop.
                break;
            }
            // The world position is set first, then the move to the run-time parent keeps it. The
            // name comes from the index: three records give "_beartrap_0" to "_beartrap_2".
            copy->transform().SetPosition(hazards[i].position);
            copy->SetName("_beartrap_" + std::to_string(i));
            copy->transform().SetParent(RunTimeParent(), true);
        }
        savedBearTrapsData.clear();
    }
    std::vector<SafeBearTrapStruct> safeTraps;
    if (file.TryLoad("SafeBearTrapsDataList", safeTraps)) {
        for (const auto& old : savedSafeBearTraps) {
            nh::GameObject* trap = old.Get();
            // Registration also put the trap among the items; left there, a destroyed trap would
            // stay in that list.
            std::erase_if(savedItems, [&](const nh::Ref<nh::GameObject>& e) { return e.Get() == trap; });
            DiscardTrap(trap);
        }
        savedSafeBearTraps.clear();
        OrsolinClone::Inventory* inventory = InventoryOf(player);
        for (size_t i = 0; i < safeTraps.size(); ++i) {
            nh::GameObject* copy = nh::InstantiateTemplate(Safe_BearTrap_Template, safeTraps[i].parent.Get());
            if (!copy) {
                nh::Log::Error("SavingManager: the killer trap template '", Safe_BearTrap_Template,
                               "' could not be made");
                break;
            }
            const nh::Vector3 scale = copy->transform().localScale();
            copy->transform().SetPosition(safeTraps[i].position);
            copy->SetName("safebeartrap_" + std::to_string(i));
            copy->transform().SetLocalScale(scale);
            // Done before the setup or pickup below, so that those calls have the last word on
            // where the trap hangs.
            copy->transform().SetParent(RunTimeParent(), true);
            SafeBearTrapInteractable* safe = copy->GetComponent<SafeBearTrapInteractable>();
            if (!safe) continue;
            // A set trap is armed where it stands, even if its record also says it was carried.
            // One that was neither set nor carried simply lies at its saved position.
            if (safeTraps[i].isSetup)
                safe->LoadSetup();
            else if (safeTraps[i].inInventory && inventory)
                inventory->PickupItem(safe);
        }
        savedSafeBearTrapsData.clear();
    }
}
