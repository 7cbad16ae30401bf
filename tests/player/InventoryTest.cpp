/*
 * Exercises the inventory through pick-ups, switching, drops, clearing, loading and the chest, and
 * checks the hand, the item list and the hub messages. A test calls Begin to wake the player,
 * makes items, feeds them through Carry and steps the world so that the timed change routine can
 * finish before Held is read. Where a test looks at a change halfway, it calls PickupItem itself
 * and steps in smaller pieces. The hub events, the difficulty level and the bullet count are
 * static, so the fixture unsubscribes in its destructor and the tests set the other two again when
 * they are done.
 */
#include "player/Inventory.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/hub/Message.h"
#include "core/modes/DifficultyManager.h"
#include "core/modes/DifficultySceneController.h"
#include "engine/graph/TaskRegistry.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Graphic.h"
#include "interactables/RevolverInteractable.h"
#include "player/PlayerSeams.h"
#include "tests/player/ModeRig.h"
#include "tests/support/FakePhotoMode.h"

namespace nh::test {
namespace {

using OrsolinClone::BackpackItem;
using OrsolinClone::InteractableBullet;
using OrsolinClone::Inventory;
using OrsolinClone::ItemInteractable;

// The shipped names of the layers an item moves between.
void NameItemLayers() {
    // The vector index is the layer number, so the unnamed layers stay empty strings. The chest
    // test later looks up "ScenarioCollision" by name and relies on this having run.
    std::vector<std::string> names(32);
    names[5] = "UI", names[13] = "Player", names[17] = "ScenarioCollision";
    LayerMask::SetNames(names);
}

// The stealth meters as the game flow builds them: the gauge goes with the light meter.
class FakeStealthMeter : public Component, public InventoryStealthMeter {
public:
    bool hasLightMeter = false;
    Ref<GameObject> lightMeterGauge;
    bool HasLightMeter() const override { return hasLightMeter; }
    // The gauge is optional: without one only the flag is cleared, so HasLightMeter answers false
    // after the call in either case.
    void DropLightMeter() override {
        if (GameObject* gauge = lightMeterGauge.Get()) gauge->SetActive(false);
        hasLightMeter = false;
    }
};

// An item whose actions only count their calls. Since Throw moves nothing and changes no list,
// whatever happens to the hand and the items after a drop is the inventory's own work.
class CountingItem : public ItemInteractable {
public:
    int equips = 0, unequips = 0, throws = 0;
    // The answer CanDropItem gives whatever position and direction it is asked about; false plays
    // the part of a wall ahead.
    bool dropClear = true;
    void Equip() override { ++equips; }
    void Unequip() override { ++unequips; }
    void Throw(Vector3) override { ++throws; }
    bool CanDropItem(Vector3, Vector3) override { return dropClear; }
};

// Adds to the rig a record of what the inventory announces on the hub, next to the state that can
// be read from it directly.
class InventoryTest : public ModeRig {
protected:
    InventoryTest() {
        NameItemLayers();
        // The rig has built the player but left it inactive, so the inventory has its references
        // before Begin wakes it.
        inventory->r = refs;
        Message::EquipItemEvent.Add(this, &InventoryTest::OnEquip);
        Message::PickupCollectEvent.Add(this, &InventoryTest::OnCollect);
    }
    // The events outlive the fixture, and a handler left behind would be called on a destroyed
    // object by the next test that raises one.
    ~InventoryTest() override {
        Message::EquipItemEvent.Remove(this, &InventoryTest::OnEquip);
        Message::PickupCollectEvent.Remove(this, &InventoryTest::OnCollect);
    }
    // An emptied hand is announced as a null item, so nulls are recorded too and stand for
    // "nothing held".
    void OnEquip(ItemInteractable* item) { equipped.push_back(item); }
    void OnCollect(Transform*) { ++collects; }

    CountingItem& Item(const std::string& name) { return Make(name).AddComponent<CountingItem>(); }
    // Picks the items up one after another, each change run to its end.
    void Carry(std::initializer_list<CountingItem*> carried) {
        for (CountingItem* item : carried) {
            // A failed ASSERT returns from Carry only, not from the test that called it, so the
            // test would go on with fewer items than it expects.
            ASSERT_TRUE(inventory->PickupItem(item));
            // One second outlasts a whole change: the routine is still busy after 0.4 seconds and
            // done after 1.0, as the change routine test below shows.
            StepSeconds(1.0f);
        }
    }
    // Null means the empty hand.
    ItemInteractable* Held() const { return inventory->EquippedItem.Get(); }

    std::vector<ItemInteractable*> equipped;
    int collects = 0;
};

TEST_F(InventoryTest, AFullInventoryRefusesAPickUpAndTheBackpackAddsItsSlotsOnce) {
    Begin();
    CountingItem &a = Item("A"), &b = Item("B"), &c = Item("C"), &d = Item("D");
    Carry({&a, &b, &c});
    EXPECT_TRUE(inventory->isFull());
    // Three of three slots are taken, so D is turned away, and the refusal must leave both the
    // list and the held item alone.
    EXPECT_FALSE(inventory->PickupItem(&d));
    EXPECT_EQ(inventory->items.size(), 3u);
    EXPECT_EQ(Held(), &c);

    BackpackItem& backpack = Make("Backpack").AddComponent<BackpackItem>();
    backpack.playerInventory = inventory;
    backpack.Interact();
    backpack.Interact(); // taken once
    EXPECT_EQ(collects, 1);
    // The three starting slots plus three from the backpack; a second helping from the second
    // Interact would give 9.
    EXPECT_EQ(inventory->maxItems, 6);
    EXPECT_TRUE(inventory->PickupItem(&a)); // already carried: accepted, nothing changes
    EXPECT_EQ(inventory->items.size(), 3u);
    EXPECT_EQ(Held(), &c);
    CountingItem &e = Item("E"), &f = Item("F");
    // D, E and F fill slots four to six, which makes G the first item refused at the new capacity.
    Carry({&d, &e, &f});
    EXPECT_FALSE(inventory->PickupItem(&Item("G")));
}

TEST_F(InventoryTest, TheDifficultySetsTheCapacityAndSplitsTheCarouselPoints) {
    Begin();
    std::vector<Transform*> points;
    // Eight points are more than the difficulty needs: 0 to 2 serve the starting slots and the
    // empty hand, 3 and 4 the backpack, and 5 to 7 are left over.
    for (int i = 0; i < 8; ++i) {
        points.push_back(&Make("Pt" + std::to_string(i)).transform());
        inventory->totalItemPts.push_back(points.back());
    }
    auto& controller = Make("Difficulty").AddComponent<::DifficultySceneController>();
    controller.inventory = inventory;
    controller.hardMode.invDefaultSize = 2;
    controller.hardMode.invUpgradeAmount = 2;
    ::DifficultyManager::CurrentDifficulty = ::DifficultyLevel::Hard;
    // The level is Hard just for this call. It is set to Medium before the first ASSERT, which
    // could leave the test early and let Hard leak into later tests.
    controller.UpdateInventorySize();
    ::DifficultyManager::CurrentDifficulty = ::DifficultyLevel::Medium;
    EXPECT_EQ(inventory->maxItems, 2);
    EXPECT_EQ(inventory->backPackCapacity, 2);
    ASSERT_EQ(inventory->itemPts.size(), 3u); // two slots and the empty hand
    ASSERT_EQ(inventory->backPackItemPts.size(), 2u);
    // The backpack's points begin where the starting ones end: 2 slots + 1 empty hand = 3, so its
    // first is points[3].
    EXPECT_EQ(inventory->backPackItemPts[0].Get(), points[3]);
    inventory->ForceBackpackUpgrade();
    // 2 + 2 slots; the carousel then has five points, because the empty hand still needs one of
    // its own.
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
    // 0.4 seconds into the change the swap is over: B is in hand and A switched off, yet the
    // routine stays busy while B is raised.
    StepSeconds(0.3f);
    EXPECT_EQ(Held(), &b);
    EXPECT_FALSE(a.gameObject().activeSelf());
    EXPECT_TRUE(inventory->isBusy);
    // One second in total, by which time both the inventory and the new item have dropped their
    // busy flags.
    StepSeconds(0.6f);
    EXPECT_FALSE(inventory->isBusy);
    EXPECT_FALSE(b.isBusyPickingUp);
    // A lower bound, since this test does not fix how often the old item is told to unequip; the
    // new one must be equipped exactly once.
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
    // Now 0.8 seconds after B's pick-up but 0.7 after C's. If the replaced routine had kept
    // running, its ending could have cleared the busy flag here.
    StepSeconds(0.7f);
    EXPECT_TRUE(inventory->isBusy); // the first change did not clear it under the second
    // 1.3 seconds after C's pick-up, enough for the second change to finish.
    StepSeconds(0.6f);
    EXPECT_EQ(Held(), &c);
    EXPECT_FALSE(inventory->isBusy);
    EXPECT_TRUE(c.gameObject().activeSelf());
    EXPECT_EQ(b.equips, 0); // B never flickered into the hand
    // The hub must not have heard of B either, or listeners would have reacted to an item that
    // never reached the hand.
    EXPECT_EQ(std::count(equipped.begin(), equipped.end(), &b), 0);
}

TEST_F(InventoryTest, TheItemChangeButtonWalksTheRingWithTheEmptyHandAndNumberKeysPickAPosition) {
    Begin();
    CountingItem &a = Item("A"), &b = Item("B"), &c = Item("C");
    Carry({&a, &b, &c});
    // Carry leaves C in hand; key 1 moves to A so that the walk starts from the first position.
    inventory->NumberKeyItemChange(1);
    StepSeconds(1.0f);
    // With three items the ring has four places, A, B, C and the empty hand. Going forward from A,
    // the fourth step is back at A.
    const std::vector<ItemInteractable*> forward{&b, &c, nullptr, &a};
    for (ItemInteractable* expected : forward) {
        inventory->ItemChangePressed(1);
        StepSeconds(1.0f);
        EXPECT_EQ(Held(), expected);
    }
    // The same ring backwards from A: the first step wraps to the empty hand, and the fifth wraps
    // there again.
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
    // Keys count from 1. Key 0 is the empty hand, and so is 7, which lies past the last item. Each
    // row expects something other than what the row before left in hand, so an ignored key would
    // fail.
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
    // Either call alone would take B out of the hand, one to the empty place and the other to A,
    // so B staying shows that both were refused.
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
    // Unlike a pick-up, a key press does not replace a running change. Had it been accepted, B
    // would end in hand instead of A.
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
        bool canDrop, clear, itemBusy, unequip, firstTime;
    };
    // Each row differs from a permitted drop in exactly one value, so each condition is shown to
    // be enough to refuse on its own.
    for (const Case& c :
         {Case{"dropping blocked", false, true, false, true, false},
          Case{"wall ahead", true, false, false, true, false}, Case{"item busy", true, true, true, true, false},
          Case{"cannot unequip", true, true, false, false, false},
          Case{"first-time examine pending", true, true, false, true, true}}) {
        inventory->canDropItem = c.canDrop;
        a.dropClear = c.clear;
        a.isBusy = c.itemBusy;
        a.canUnEquip = c.unequip;
        a.FirstTimeEquip = c.firstTime;
        inventory->DropItem();
        EXPECT_EQ(Held(), &a) << c.what;
        EXPECT_TRUE(marker.activeSelf()) << c.what;
        // The marker shows at once and must be gone within 0.6 seconds; waiting for that also
        // gives the next row a hidden marker to start from.
        StepSeconds(0.6f);
        EXPECT_FALSE(marker.activeSelf()) << c.what;
    }
    inventory->canDropItem = true;
    a.dropClear = true;
    a.isBusy = false;
    a.canUnEquip = true;
    a.FirstTimeEquip = false;
    inventory->DropItem();
    // The count also covers the five refusals above, none of which may have thrown the item. No
    // time is stepped here: the drop empties the hand and the list within the call.
    EXPECT_EQ(a.throws, 1);
    EXPECT_EQ(Held(), nullptr);
    EXPECT_TRUE(inventory->items.empty());
}

TEST_F(InventoryTest, ClearInventoryAlsoEmptiesTheHand) {
    Begin();
    CountingItem &a = Item("A"), &b = Item("B");
    Carry({&a, &b});
    // Forgets the messages from Carry, so that the single null below can only come from the
    // clearing.
    equipped.clear();
    inventory->ClearInventory();
    EXPECT_TRUE(inventory->items.empty());
    EXPECT_EQ(Held(), nullptr);
    ASSERT_EQ(equipped.size(), 1u);
    EXPECT_EQ(equipped[0], nullptr);
    // B was the visible item in hand, so clearing has to switch it off as well as forget it.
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
    // The starting capacity of three would refuse the fourth item.
    inventory->maxItems = 6;
    // The lighter is picked up second on purpose: it must not use up a chest slot, so B, the third
    // item, still gets slot1.
    CountingItem &a = Item("A"), &lighter = Item("Lighter Item"), &b = Item("B"), &c = Item("C");
    Rigidbody& aBody = a.gameObject().AddComponent<Rigidbody>();
    a.rigidbody = &aBody;
    MeshRenderer& aLook = Make("ALook", &a.transform()).AddComponent<MeshRenderer>();
    auto& meter = Make("Meters").AddComponent<FakeStealthMeter>();
    meter.hasLightMeter = true;
    GameObject& gauge = Make("Gauge");
    meter.lightMeterGauge = &gauge;
    GameObject& lightMeter = Make("LightMeter");
    // The light meter in the world starts hidden; sending the items has to show it and move it to
    // its point while the player's own meter is taken away.
    lightMeter.SetActive(false);
    Transform& meterPt = Make("MeterPt").transform();
    meterPt.SetPosition({5, 0, 5});
    inventory->stealthMeter = &meter;
    inventory->lightMeter = &lightMeter;
    inventory->LightMeterSpawn = &meterPt;
    Carry({&a, &lighter, &b, &c});
    EXPECT_TRUE(inventory->CheckForItem("Lighter Item"));
    aLook.gameObject().SetActive(false); // hidden parts go back to the world's layer too
    inventory->SendItemsToChest();
    EXPECT_FALSE(meter.hasLightMeter);
    EXPECT_FALSE(gauge.activeSelf());
    EXPECT_TRUE(lightMeter.activeSelf());
    EXPECT_EQ(lightMeter.transform().position(), meterPt.position());
    EXPECT_EQ(aLook.gameObject().layer(), LayerMask::NameToLayer("ScenarioCollision"));
    EXPECT_FALSE(aBody.isKinematic()); // free to settle where the chest holds it
    EXPECT_EQ(a.transform().parent(), &slot0);
    EXPECT_EQ(lighter.transform().parent(), &lighterPt);
    EXPECT_EQ(b.transform().parent(), &slot1);
    // Both slots are taken by A and B, so C gets no parent, lands at the drop point, and the log
    // names it.
    EXPECT_EQ(c.transform().parent(), nullptr);
    EXPECT_EQ(c.transform().position(), dropPt.position());
    EXPECT_TRUE(log.Contains("no chest slot left for C"));
    // A was switched off when the lighter replaced it in hand; in the chest it has to be visible
    // again.
    EXPECT_TRUE(a.gameObject().activeSelf());
    EXPECT_TRUE(inventory->items.empty());
    EXPECT_EQ(Held(), nullptr);
}

TEST_F(InventoryTest, ABulletIsCollectedOnceHoweverOftenItIsPressed) {
    Begin();
    ::RevolverInteractable::Bullets = 2;
    InteractableBullet& bullet = Make("Bullet").AddComponent<InteractableBullet>();
    Text& count = Make("Count").AddComponent<Text>();
    bullet.bulletCount = &count;
    // The count goes from 2 to 3 on the first press; the second must change neither the count nor
    // the number of collect messages.
    bullet.Interact();
    bullet.Interact();
    EXPECT_EQ(::RevolverInteractable::Bullets, 3);
    EXPECT_EQ(count.text, "Bullets: 3");
    EXPECT_EQ(collects, 1);
    ::RevolverInteractable::Bullets = 0;
}

TEST_F(InventoryTest, ClearHoldingItemRemovesTheHeldItemFromTheInventory) {
    Begin();
    CountingItem &a = Item("A"), &b = Item("B");
    Carry({&a, &b});
    // B is the held item, so it leaves the list along with the hand. A stays carried but is not
    // brought up in its place.
    Message::ClearHoldingItemPlayerEvent.Raise();
    EXPECT_EQ(Held(), nullptr);
    ASSERT_EQ(inventory->items.size(), 1u);
    EXPECT_EQ(inventory->items[0].Get(), &a);
}

TEST_F(InventoryTest, TheTakenBackpackSpinsOnTheInventoryScreenAndTellsTheScene) {
    Begin();
    BackpackItem& backpack = Make("Backpack").AddComponent<BackpackItem>();
    Transform& shown = Make("UiBackpack").transform();
    backpack.uiBackpack = &shown;
    int told = 0;
    backpack.OnPickUp.AddListener([&] { ++told; });
    backpack.Interact();
    // 0.9 seconds at -100 degrees a second is -90, which reads as 270 because the angle is
    // reported from 0 to 360. The tolerance of 5 allows for whole frames.
    StepSeconds(0.9f);
    EXPECT_EQ(told, 1);
    const float turned = shown.eulerAngles().y; // -100 degrees a second about the world's vertical
    EXPECT_NEAR(turned, 360 - 90, 5);
}

TEST_F(InventoryTest, NumberKeysAndTheWheelSwitchOnlyInGameplayOutsidePhotoModeWhileEnabled) {
    Begin();
    CountingItem &a = Item("A"), &b = Item("B");
    Carry({&a, &b});
    Press("1");
    StepSeconds(1.0f);
    EXPECT_EQ(Held(), &a);
    // Empties the hand first, so that any "2" that slips through the blocks below would show up as
    // B.
    Press("0");
    StepSeconds(1.0f);
    EXPECT_EQ(Held(), nullptr);

    auto& photo = Make("Photo").AddComponent<FakePhotoMode>();
    photo.photoModeActive = true;
    Press("2");
    StepSeconds(1.0f);
    EXPECT_EQ(Held(), nullptr);
    photo.photoModeActive = false;

    inventory->ChangeState(Inventory::States::InventoryDisplay); // the carousel has the keys
    Press("2");
    StepSeconds(1.0f);
    EXPECT_EQ(Held(), nullptr);
    inventory->ChangeState(Inventory::States::Gameplay);
    StepSeconds(1.0f);
    inventory->SetEnabled(false);
    Press("2");
    StepSeconds(1.0f);
    EXPECT_EQ(Held(), nullptr);
    inventory->SetEnabled(true);
    // The same key now works, which shows that the earlier presses were stopped by photo mode, the
    // display state and the disabled component.
    Press("2");
    StepSeconds(1.0f);
    EXPECT_EQ(Held(), &b);

    input->injected()->MouseWheel(1); // on past the last item: the empty hand
    Step();
    StepSeconds(1.0f);
    EXPECT_EQ(Held(), nullptr);
    input->injected()->MouseWheel(-1);
    Step();
    StepSeconds(1.0f);
    EXPECT_EQ(Held(), &b);
}

TEST_F(InventoryTest, TheHeldItemRisesToItsHoldPointShiftedLeftOnNarrowScreens) {
    Transform& headPt = Make("HeadHold", holder).transform();
    headPt.SetLocalPosition({0.3f, -0.2f, 0.5f});
    // Assigned before Begin, so the hold point is there when the inventory wakes.
    inventory->headHoldOffset = &headPt;
    Begin();
    CountingItem &a = Item("A"), &b = Item("B");
    a.HoldingOffset = {0, 0.05f, 0};
    a.HoldingRotation = {0, 90, 0};
    camera->SetAspect(16.0f / 9.0f);
    Carry({&a});
    EXPECT_EQ(a.transform().parent(), holder);
    // The hold point plus the item's own offset: y is -0.2 + 0.05 = -0.15, while x and z stay
    // those of the point.
    EXPECT_NEAR((a.transform().localPosition() - Vector3{0.3f, -0.15f, 0.5f}).magnitude(), 0, 1e-4f);
    EXPECT_NEAR(a.transform().localEulerAngles().y, 90, 0.01f);

    camera->SetAspect(4.0f / 3.0f);
    Message::Ui::ResolutionChangeEvent.Raise();
    // At 4:3 the item sits 0.04 further left, 0.3 to 0.26. No frame is stepped after the event, so
    // the held item moves within the message itself.
    EXPECT_NEAR((a.transform().localPosition() - Vector3{0.26f, -0.15f, 0.5f}).magnitude(), 0, 1e-4f);

    Carry({&b}); // A is lowered out of sight
    EXPECT_NEAR((a.transform().localPosition() - a.UnequipPosition).magnitude(), 0, 1e-4f);
    EXPECT_FALSE(a.gameObject().activeSelf());
}

TEST_F(InventoryTest, TheHubAsksWhetherItIsFullAndTellsTheHeldItemAboutWater) {
    Begin();
    CountingItem &a = Item("A"), &b = Item("B"), &c = Item("C");
    std::vector<std::string> water;
    c.onUnderwaterEvent.AddListener([&] { water.push_back("under"); });
    c.onExitWaterEvent.AddListener([&] { water.push_back("out"); });
    // Starts out as the opposite of the expected answer, so a hub question that nobody answers
    // would fail.
    bool full = true;
    Message::InventoryFullCheckEvent.Raise([&](bool answer) { full = answer; });
    EXPECT_FALSE(full);
    Carry({&a, &b, &c});
    Message::InventoryFullCheckEvent.Raise([&](bool answer) { full = answer; });
    EXPECT_TRUE(full);
    water.clear(); // the change itself told C the player is dry
    Message::isUnderwaterEvent.Raise(true);
    Message::isUnderwaterEvent.Raise(false);
    EXPECT_EQ(water, (std::vector<std::string>{"under", "out"}));
}

TEST_F(InventoryTest, AfterALoadTheItemsAreCarriedAndTheHandIsEmpty) {
    Begin();
    CountingItem &a = Item("A"), &b = Item("B");
    Carry({&a, &b});
    equipped.clear();
    inventory->LoadGameInventory();
    StepSeconds(1.0f);
    EXPECT_EQ(Held(), nullptr);
    EXPECT_EQ(inventory->items.size(), 2u);
    // Guards the next line, since back() on an empty vector is undefined.
    ASSERT_FALSE(equipped.empty());
    EXPECT_EQ(equipped.back(), nullptr);
    EXPECT_FALSE(inventory->isBusy);
}

TEST_F(InventoryTest, TheBusyConditionAnswersWhileAChangeRunsAndTrueWithoutAnInventory) {
    Begin();
    CountingItem& a = Item("A");
    auto condition = TaskRegistry::Create("CheckInventoryBusy");
    ASSERT_NE(condition, nullptr);
    auto* check = dynamic_cast<GraphTasks::CheckInventoryBusy*>(condition.get());
    ASSERT_NE(check, nullptr);
    // With no inventory assigned the condition passes and logs the mistake, so a graph waiting on
    // it is not stuck.
    EXPECT_TRUE(check->Check());
    EXPECT_TRUE(log.Contains("You forgot to assign Inventory"));
    check->inv.SetLiteral(Ref<Component>(inventory));
    ASSERT_TRUE(inventory->PickupItem(&a));
    // Check means "not busy": false while the pick-up's change runs, true again once it is over.
    EXPECT_FALSE(check->Check());
    StepSeconds(1.0f);
    EXPECT_TRUE(check->Check());
}

} // namespace
} // namespace nh::test
