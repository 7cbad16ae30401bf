#pragma once

#include <memory>
#include <string>

#include "engine/base/Vector3.h"
#include "engine/object/Ref.h"
#include "engine/time/Scheduler.h"
#include "interactables/decl/Interactable.h"

namespace nh {
class Sprite;
}

namespace OrsolinClone {

// The carryable item, declared ahead of its behaviour with only what the look-at interaction and the
// state interactables call: the use hooks, the names items are matched by and the temporary prompt.
// Picking up, equipping, dropping and throwing come with the carryable item itself, which completes
// this class.
class ItemInteractable : public Interactable {
public:
    enum class HoldTypes { Head = 0, Body = 1 };

    bool isUsableSelf = false; // Action uses the item in hand when nothing is aimed at
    bool IgnoreUsable = false; // an aimed-at state object that overrides self-use takes Action instead
    bool isBusy = false;       // an equip, drop or use under way; requirements refuse a busy item
    bool isBusyPickingUp = false;
    bool canUnEquip = true;
    HoldTypes HoldWith = HoldTypes::Head;
    bool hasDynamicCrosshair = false;
    std::shared_ptr<nh::Sprite> CustomCrosshair; // none: the default crosshair
    std::string UseString;                       // the prompt shown while the item is held and nothing is aimed at
    std::string originalInteractionString;       // the prompt at set-up: what item requirements compare

    virtual void Use() {}
    virtual void UseStop() {}
    virtual void Equip() {}
    virtual void Unequip() {}
    // Whether nothing solid lies within half a metre of `dropPos` along `direction`.
    virtual bool CanDropItem(nh::Vector3 dropPos, nh::Vector3 direction) { return true; }
    virtual void Throw(nh::Vector3 direction) {}

    // Shows `text` as this item's prompt and puts the prompt back `seconds` (scaled) later. The restore
    // is skipped when the item is gone by then.
    void SetInteractionStringTemp(std::string text, float seconds) {
        const std::string restore = InteractionString;
        InteractionString = std::move(text);
        nh::Ref<ItemInteractable> self(this);
        nh::Scheduler::CallDelayed(seconds, [self, restore] {
            if (ItemInteractable* item = self.Get()) item->InteractionString = restore;
        });
    }
};

} // namespace OrsolinClone
