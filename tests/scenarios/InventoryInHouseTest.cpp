/*
 * Follows the inventory's capacity in the house on hard difficulty, first as loaded, then as cut
 * by the difficulty and raised by the backpack, and checks that a loose bullet adds to the count
 * once. The difficulty and the bullet count are static, so the test sets both before it relies on
 * them.
 */
#include <gtest/gtest.h>

#include "core/modes/DifficultySceneController.h"
#include "interactables/RevolverInteractable.h"
#include "player/Inventory.h"
#include "tests/scenarios/HouseScenario.h"

namespace nh::test {
namespace {

using OrsolinClone::BackpackItem;
using OrsolinClone::InteractableBullet;
using OrsolinClone::Inventory;

// The demo house's inventory pieces: sized by the difficulty, grown by the backpack, a bullet taken once.
class InventoryInHouseTest : public HouseScenario {};

TEST_F(InventoryInHouseTest, HardSizesTheInventoryTheBackpackGrowsItAndTheBulletCountsOnce) {
    DifficultyManager::CurrentDifficulty = DifficultyLevel::Hard;
    LoadHouse();
    Play(0.5f);
    GameObject* player = GameObject::Find("Player");
    ASSERT_NE(player, nullptr);
    Inventory* inventory = player->GetComponent<Inventory>();
    ASSERT_NE(inventory, nullptr);
    EXPECT_EQ(inventory->maxItems, 3);
    GameObject* difficulty = GameObject::Find("Difficulty");
    ASSERT_NE(difficulty, nullptr);
    // Loading alone leaves three places; this call applies the hard setting and brings them down
    // to 2.
    difficulty->GetComponent<DifficultySceneController>()->UpdateInventorySize();
    EXPECT_EQ(inventory->maxItems, 2);
    EXPECT_EQ(inventory->backPackCapacity, 2);

    GameObject* backpack = GameObject::Find("Backpack");
    ASSERT_NE(backpack, nullptr);
    BackpackItem* pickup = backpack->GetComponent<BackpackItem>();
    ASSERT_NE(pickup, nullptr);
    EXPECT_EQ(pickup->playerInventory.Get(), inventory);
    pickup->Interact();
    // The backpack adds its capacity to the current size: 2 + 2 = 4.
    EXPECT_EQ(inventory->maxItems, 4);

    RevolverInteractable::Bullets = 0;
    InteractableBullet* bullet = GameObject::Find("LooseBullet")->GetComponent<InteractableBullet>();
    ASSERT_NE(bullet, nullptr);
    bullet->Interact();
    // The second call has to add nothing, so the count goes from 0 to 1 and stays there.
    bullet->Interact();
    EXPECT_EQ(RevolverInteractable::Bullets, 1);
}

} // namespace
} // namespace nh::test
