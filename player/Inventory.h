#pragma once

#include "engine/object/Component.h"

namespace OrsolinClone {

// The inventory, declared ahead of its behaviour: this holds only what the mode machine switches (the
// item flags and the screen state). Carrying, equipping and the carousel come with the inventory
// itself, which replaces these bodies.
class Inventory : public nh::Component {
public:
    enum class States { Gameplay = 0, InventoryDisplay = 1 };

    bool cantChangeItem = false;
    bool canDropItem = true;

    void ChangeState(States next) { state_ = next; }
    States state() const { return state_; }

private:
    States state_ = States::Gameplay;
};

} // namespace OrsolinClone
