#include "player/Inventory.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/hub/Message.h"
#include "core/modes/DifficultyManager.h"
#include "core/modes/DifficultySceneController.h"
#include "interactables/decl/RevolverInteractable.h"
#include "tests/player/ModeRig.h"

namespace nh::test {
namespace {

using OrsolinClone::BackpackItem;
using OrsolinClone::InteractableBullet;
using OrsolinClone::Inventory;
using OrsolinClone::ItemInteractable;

class CountingItem : public ItemInteractable {
public:
    int equips = 0, unequips = 0, throws = 0;
    bool dropClear = true;
    void Equip() override { ++equips; }
    void Unequip() override { ++unequips; }
    void Throw(Vector3) override { ++throws; }
    bool CanDropItem(Vector3, Vector3) override { return dropClear; }
};

class InventoryTest : public ModeRig {
protected:
    InventoryTest() {
        inventory->r = refs;
        Message::EquipItemEvent.Add(this, &InventoryTest::OnEquip);
        Message::PickupCollectEvent.Add(this, &InventoryTest::OnCollect);
    }
    ~InventoryTest() override {
        Message::EquipItemEvent.Remove(this, &InventoryTest::OnEquip);
        Message::PickupCollectEvent.Remove(this, &InventoryTest::OnCollect);
    }
    void OnEquip(ItemInteractable* item) { equipped.push_back(item); }
    void OnCollect(Transform*) { ++collects; }

    CountingItem& Item(const std::string& name) { return Make(name).AddComponent<CountingItem>(); }
    // Picks the items up one after another, each change run to its end.
    void Carry(std::initializer_list<CountingItem*> carried) {
        for (CountingItem* item : carried) {
            ASSERT_TRUE(inventory->PickupItem(item));
            StepSeconds(1.0f);
        }
    }
    ItemInteractable* Held() const { return inventory->EquippedItem.Get(); }

    std::vector<ItemInteractable*> equipped;
    int collects = 0;
};

TEST_F(InventoryTest, AFullInventoryRefusesAPickUpAndTheBackpackAddsItsSlotsOnce) {
    Begin();
    CountingItem &a = Item("A"), &b = Item("B"), &c = Item("C"), &d = Item("D");
    Carry({&a, &b, &c});
    EXPECT_TRUE(inventory->isFull());
    EXPECT_FALSE(inventory->PickupItem(&d));
    EXPECT_EQ(inventory->items.size(), 3u);
    EXPECT_EQ(Held(), &c);

    BackpackItem& backpack = Make("Backpack").AddComponent<BackpackItem>();
    backpack.playerInventory = inventory;
    backpack.Interact();
    backpack.Interact(); // taken once
    EXPECT_EQ(collects, 1);
    EXPECT_EQ(inventory->maxItems, 6);
    EXPECT_TRUE(inventory->PickupItem(&a)); // already carried: accepted, nothing changes
    EXPECT_EQ(inventory->items.size(), 3u);
    EXPECT_EQ(Held(), &c);
    CountingItem &e = Item("E"), &f = Item("F");
    Carry({&d, &e, &f});
    EXPECT_FALSE(inventory->PickupItem(&Item("G")));
}

TEST_F(InventoryTest, TheDifficultySetsTheCapacityAndSplitsTheCarouselPoints) {
    Begin();
    std::vector<Transform*> points;
    for (int i = 0; i < 8; ++i) {
        points.push_back(&Make("Pt" + std::to_string(i)).transform());
        inventory->totalItemPts.push_back(points.back());
    }
    auto& controller = Make("Difficulty").AddComponent<::DifficultySceneController>();
    controller.inventory = inventory;
    controller.hardMode.invDefaultSize = 2;
    controller.hardMode.invUpgradeAmount = 2;
    ::DifficultyManager::CurrentDifficulty = ::DifficultyLevel::Hard;
    controller.UpdateInventorySize();
    ::DifficultyManager::CurrentDifficulty = ::DifficultyLevel::Medium;
    EXPECT_EQ(inventory->maxItems, 2);
    EXPECT_EQ(inventory->backPackCapacity, 2);
    ASSERT_EQ(inventory->itemPts.size(), 3u); // two slots and the empty hand
    ASSERT_EQ(inventory->backPackItemPts.size(), 2u);
    EXPECT_EQ(inventory->backPackItemPts[0].Get(), points[3]);
    inventory->ForceBackpackUpgrade();
    EXPECT_EQ(inventory->maxItems, 4);
    EXPECT_EQ(inventory->itemPts.size(), 5u);
}

TEST_F(InventoryTest, TheChangeRoutineIsBusyUntilTheNewItemIsInHandAndLowersTheOldOne) {
    Begin();
    CountingItem &a = Item("A"), &b = Item("B");
    Carry({&a});
    EXPECT_EQ(Held(), &a);
    EXPECT_EQ(a.transform().parent(), holder);
    EXPECT_FALSE(inventory->isBusy);
    ASSERT_TRUE(inventory->PickupItem(&b));
    EXPECT_TRUE(inventory->isBusy);
    StepSeconds(0.1f);
    EXPECT_EQ(Held(), &a); // still lowering the old item
    StepSeconds(0.3f);
    EXPECT_EQ(Held(), &b);
    EXPECT_FALSE(a.gameObject().activeSelf());
    EXPECT_TRUE(inventory->isBusy);
    StepSeconds(0.6f);
    EXPECT_FALSE(inventory->isBusy);
    EXPECT_FALSE(b.isBusyPickingUp);
    EXPECT_GE(a.unequips, 1);
    EXPECT_EQ(b.equips, 1);
}

TEST_F(InventoryTest, AChangeStartedWhileOneRunsReplacesItAndTheLastChoiceEndsInHand) {
    Begin();
    CountingItem &a = Item("A"), &b = Item("B"), &c = Item("C");
    Carry({&a});
    ASSERT_TRUE(inventory->PickupItem(&b));
    StepSeconds(0.1f);
    ASSERT_TRUE(inventory->PickupItem(&c)); // pick-ups do not wait for a running change
    StepSeconds(0.7f);
    EXPECT_TRUE(inventory->isBusy); // the first change did not clear it under the second
    StepSeconds(0.6f);
    EXPECT_EQ(Held(), &c);
    EXPECT_FALSE(inventory->isBusy);
    EXPECT_TRUE(c.gameObject().activeSelf());
    EXPECT_EQ(b.equips, 0); // B never flickered into the hand
    EXPECT_EQ(std::count(equipped.begin(), equipped.end(), &b), 0);
}

TEST_F(InventoryTest, TheItemChangeButtonWalksTheRingWithTheEmptyHandAndNumberKeysPickAPosition) {
    Begin();
    CountingItem &a = Item("A"), &b = Item("B"), &c = Item("C");
    Carry({&a, &b, &c});
    inventory->NumberKeyItemChange(1);
    StepSeconds(1.0f);
    const std::vector<ItemInteractable*> forward{&b, &c, nullptr, &a};
    for (ItemInteractable* expected : forward) {
        inventory->ItemChangePressed(1);
        StepSeconds(1.0f);
        EXPECT_EQ(Held(), expected);
    }
    const std::vector<ItemInteractable*> back{nullptr, &c, &b, &a, nullptr};
    for (ItemInteractable* expected : back) {
        inventory->ItemChangePressed(-1);
        StepSeconds(1.0f);
        EXPECT_EQ(Held(), expected);
    }
    struct Case {
        int key;
        ItemInteractable* held;
    };
    for (const Case& k : {Case{2, &b}, Case{0, nullptr}, Case{3, &c}, Case{7, nullptr}}) {
        inventory->NumberKeyItemChange(k.key);
        StepSeconds(1.0f);
        EXPECT_EQ(Held(), k.held) << "key " << k.key;
    }
}

TEST_F(InventoryTest, SwitchingIsRefusedWhileBusyBlockedOrWhileTheHeldItemCannotBeUnequipped) {
    Begin();
    CountingItem &a = Item("A"), &b = Item("B");
    Carry({&a, &b});
    inventory->cantChangeItem = true;
    inventory->ItemChangePressed(1);
    inventory->NumberKeyItemChange(1);
    StepSeconds(1.0f);
    EXPECT_EQ(Held(), &b);
    inventory->cantChangeItem = false;
    b.canUnEquip = false;
    inventory->ItemChangePressed(1);
    StepSeconds(1.0f);
    EXPECT_EQ(Held(), &b);
    b.canUnEquip = true;
    inventory->NumberKeyItemChange(1);
    inventory->NumberKeyItemChange(2); // busy with the first change
    StepSeconds(1.0f);
    EXPECT_EQ(Held(), &a);
}

TEST_F(InventoryTest, DroppingThrowsTheHeldItemOrFlashesTheInvalidMarkerWhenRefused) {
    Begin();
    GameObject& marker = Make("InvalidX");
    marker.SetActive(false);
    refs->invalidX.push_back(&marker);
    CountingItem& a = Item("A");
    Carry({&a});
    struct Case {
        const char* what;
        bool canDrop, clear, itemBusy, unequip;
    };
    for (const Case& c :
         {Case{"dropping blocked", false, true, false, true}, Case{"wall ahead", true, false, false, true},
          Case{"item busy", true, true, true, true}, Case{"cannot unequip", true, true, false, false}}) {
        inventory->canDropItem = c.canDrop;
        a.dropClear = c.clear;
        a.isBusy = c.itemBusy;
        a.canUnEquip = c.unequip;
        inventory->DropItem();
        EXPECT_EQ(Held(), &a) << c.what;
        EXPECT_TRUE(marker.activeSelf()) << c.what;
        StepSeconds(0.6f);
        EXPECT_FALSE(marker.activeSelf()) << c.what;
    }
    inventory->canDropItem = true;
    a.dropClear = true;
    a.isBusy = false;
    a.canUnEquip = true;
    inventory->DropItem();
    EXPECT_EQ(a.throws, 1);
    EXPECT_EQ(Held(), nullptr);
    EXPECT_TRUE(inventory->items.empty());
}

TEST_F(InventoryTest, ClearInventoryAlsoEmptiesTheHand) {
    Begin();
    CountingItem &a = Item("A"), &b = Item("B");
    Carry({&a, &b});
    equipped.clear();
    inventory->ClearInventory();
    EXPECT_TRUE(inventory->items.empty());
    EXPECT_EQ(Held(), nullptr);
    ASSERT_EQ(equipped.size(), 1u);
    EXPECT_EQ(equipped[0], nullptr);
    EXPECT_FALSE(b.gameObject().activeSelf());
    EXPECT_FALSE(inventory->CheckForItem("A"));
}

TEST_F(InventoryTest, TheChestTakesItemsInOrderTheLighterGoesToItsPointAndExtraItemsToTheDropPoint) {
    Begin();
    Transform& slot0 = Make("Slot0").transform();
    Transform& slot1 = Make("Slot1").transform();
    Transform& lighterPt = Make("LighterPt").transform();
    Transform& dropPt = Make("DropPt").transform();
    dropPt.SetPosition({3, 1, 2});
    inventory->chestSlots = {&slot0, &slot1};
    inventory->lighterSpawn = &lighterPt;
    inventory->itemDropPt = &dropPt;
    inventory->maxItems = 6;
    CountingItem &a = Item("A"), &lighter = Item("Lighter Item"), &b = Item("B"), &c = Item("C");
    Carry({&a, &lighter, &b, &c});
    EXPECT_TRUE(inventory->CheckForItem("Lighter Item"));
    inventory->SendItemsToChest();
    EXPECT_EQ(a.transform().parent(), &slot0);
    EXPECT_EQ(lighter.transform().parent(), &lighterPt);
    EXPECT_EQ(b.transform().parent(), &slot1);
    EXPECT_EQ(c.transform().parent(), nullptr);
    EXPECT_EQ(c.transform().position(), dropPt.position());
    EXPECT_TRUE(log.Contains("no chest slot left for C"));
    EXPECT_TRUE(a.gameObject().activeSelf());
    EXPECT_TRUE(inventory->items.empty());
    EXPECT_EQ(Held(), nullptr);
}

TEST_F(InventoryTest, ABulletIsCollectedOnceHoweverOftenItIsPressed) {
    Begin();
    ::RevolverInteractable::Bullets = 2;
    InteractableBullet& bullet = Make("Bullet").AddComponent<InteractableBullet>();
    bullet.Interact();
    bullet.Interact();
    EXPECT_EQ(::RevolverInteractable::Bullets, 3);
    EXPECT_EQ(collects, 1);
    ::RevolverInteractable::Bullets = 0;
}

TEST_F(InventoryTest, ClearHoldingItemRemovesTheHeldItemFromTheInventory) {
    Begin();
    CountingItem &a = Item("A"), &b = Item("B");
    Carry({&a, &b});
    Message::ClearHoldingItemPlayerEvent.Raise();
    EXPECT_EQ(Held(), nullptr);
    ASSERT_EQ(inventory->items.size(), 1u);
    EXPECT_EQ(inventory->items[0].Get(), &a);
}

} // namespace
} // namespace nh::test
