#pragma once

// What the difficulty needs of the player's inventory: the inventory takes its two capacities
// (its maxItems and backPackCapacity) and resizes itself, as its SetInventorySize does.
class DifficultyInventory {
public:
    virtual ~DifficultyInventory() = default;
    virtual void SetDifficultySize(int maxItems, int backPackCapacity) = 0;
};
