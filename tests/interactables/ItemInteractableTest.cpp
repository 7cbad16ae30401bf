/*
 * Follows a carried item through pick up, equip, throw or drop, and respawn, inside a player rig
 * with an inventory and a floor. An item changes hands by switching its body between frozen and
 * simulated and its collider between off, trigger and solid, so most checks read those states. Hub
 * events are recorded by handlers that a test turns on with Listen. A throw goes on after the call
 * returns, with a delayed push and a later settle, so tests must step time before they look at the
 * result.
 */
#include "interactables/ItemInteractable.h"

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/graph/GraphLoader.h"
#include "engine/graph/GraphOwner.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "tests/player/ModeRig.h"

namespace nh::test {
namespace {

using OrsolinClone::InteractionSystem;
using OrsolinClone::ItemInteractable;

// The shipped names of the layers an item moves between.
void NameItemLayers() {
    // The table has one entry for each of the 32 layers; those without a name here stay empty.
    std::vector<std::string> names(32);
    names[5] = "UI", names[13] = "Player", names[17] = "ScenarioCollision";
    LayerMask::SetNames(names);
}

class StopCountingItem : public ItemInteractable {
public:
    int useStops = 0;
    // Replaces the item's own reaction with a counter, so tests can tell how often putting the
    // item away ends its use.
    void UseStop() override { ++useStops; }
};

// The rig's camera sits at (0, 1.6, 0) looking along +z over a floor whose top is at height 0.
class ItemInteractableTest : public ModeRig {
protected:
    // The hub's events are static and would keep pointers to a destroyed fixture. This also runs
    // for tests that did not call Listen, so removing a handler that was not added must do no
    // harm.
    ~ItemInteractableTest() override { Unlisten(); }
    void Unlisten() {
        Message::PickupEvent.Remove(this, &ItemInteractableTest::OnPickup);
        Message::EquipItemEvent.Remove(this, &ItemInteractableTest::OnEquip);
        Message::UnEquipItemEvent.Remove(this, &ItemInteractableTest::OnUnequip);
    }
    void SetUp() override {
        NameItemLayers();
        interaction->r = refs;
    }
    void Listen() {
        Message::PickupEvent.Add(this, &ItemInteractableTest::OnPickup);
        Message::EquipItemEvent.Add(this, &ItemInteractableTest::OnEquip);
        Message::UnEquipItemEvent.Add(this, &ItemInteractableTest::OnUnequip);
    }
    void OnPickup(ItemInteractable* item) { picked = item; }
    void OnEquip(ItemInteractable* item) { equipped = item; }
    void OnUnequip() { ++unequips; }

    // A 0.1 m box item with a glint, lying frozen at `position` as the house places it.
    StopCountingItem& Item(Vector3 position, float throwForce = 1, bool tweenDrop = false) {
        GameObject& object = Make("Bottle");
        object.SetTag("Scenario");
        // Kept inactive until the body, collider and fields are set, because waking reads them.
        // For instance, it turns a throwForce of 0 into 1, so tests that need 0 set it afterwards.
        object.SetActive(false);
        object.transform().SetPosition(position);
        object.AddComponent<BoxCollider>().SetSize({0.1f, 0.1f, 0.1f});
        object.GetComponent<BoxCollider>()->SetIsTrigger(true);
        Rigidbody& body = object.AddComponent<Rigidbody>();
        body.SetIsKinematic(true);
        body.SetUseGravity(false);
        StopCountingItem& item = object.AddComponent<StopCountingItem>();
        item.InteractionString = "Pick up the bottle";
        item.throwForce = throwForce;
        item.TweenDrop = tweenDrop;
        item.flare = &Make("Flare", &object.transform());
        object.SetActive(true);
        return item;
    }
    static Rigidbody& Body(ItemInteractable& item) { return *item.rigidbody.Get(); }
    static Collider& Shape(ItemInteractable& item) { return *item.collider.Get(); }
    // The wall is 0.2 m thick, so its near face is 0.1 m in front of the given z. It reaches from
    // the floor to 3 m.
    void Wall(float z) {
        GameObject& wall = Make("Wall");
        wall.transform().SetPosition({0, 1.5f, z});
        wall.AddComponent<BoxCollider>().SetSize({4, 3, 0.2f});
    }

    ItemInteractable* picked = nullptr;
    ItemInteractable* equipped = nullptr;
    int unequips = 0;
};

TEST_F(ItemInteractableTest, PickingUpFreezesTheItemAndEquipAndUnequipTellTheHub) {
    Begin();
    Listen();
    StopCountingItem& bottle = Item({0, 0.05f, 1});
    // The item starts frozen, so it is released first; otherwise the kinematic check below would
    // pass even if Interact did nothing.
    Body(bottle).SetIsKinematic(false);
    bottle.Interact();
    EXPECT_EQ(picked, &bottle);
    EXPECT_TRUE(Body(bottle).isKinematic());
    EXPECT_FALSE(Shape(bottle).enabled());
    EXPECT_FALSE(bottle.flare->activeSelf());
    ASSERT_EQ(inventory->items.size(), 1u); // the look-at interaction handed it on
    ASSERT_EQ(inventory->items[0].Get(), &bottle);

    // Released again for the same reason, so that Equip has to freeze the body by itself.
    Body(bottle).SetIsKinematic(false);
    bottle.Equip();
    EXPECT_EQ(equipped, &bottle);
    EXPECT_TRUE(Body(bottle).isKinematic());
    bottle.Unequip();
    EXPECT_EQ(unequips, 1);
    EXPECT_EQ(bottle.useStops, 1);
    bottle.OnInventory();
    // Unequip and OnInventory each end the use once, which takes the count from 1 to 2.
    EXPECT_EQ(bottle.useStops, 2);
}

TEST_F(ItemInteractableTest, APickUpTheInventoryRefusesLeavesTheItemWhereItCanBeAimedAtAgain) {
    Begin();
    inventory->maxItems = 1;
    // Put straight into the list to fill the single place, without going through a pick up.
    inventory->items.push_back(&Item({3, 0.05f, 3}));
    StopCountingItem& bottle = Item({0, 0.05f, 1});
    bottle.Interact();
    EXPECT_TRUE(Shape(bottle).enabled());
    EXPECT_TRUE(bottle.flare->activeSelf());
    EXPECT_EQ(bottle.InteractionString, InteractionSystem::CantCarryText);
    EXPECT_EQ(inventory->items.size(), 1u);
    // The refusal text is temporary: it replaces the prompt for about a second, then the item's
    // own text returns.
    StepSeconds(1.1f);
    EXPECT_EQ(bottle.InteractionString, "Pick up the bottle");
}

TEST_F(ItemInteractableTest, AUsedUpItemOnlyShowsItsTextAndIsNotCarried) {
    Begin();
    Listen();
    StopCountingItem& bottle = Item({0, 0.05f, 1});
    bottle.unuseable = true;
    bottle.Interact();
    EXPECT_EQ(picked, nullptr);
    // An enabled collider means the item can still be aimed at, so its text can be shown again.
    EXPECT_TRUE(Shape(bottle).enabled());
}

TEST_F(ItemInteractableTest, AThrowPushesWithItsForceUnlessAWallIsCloseWhereItUsesOneForThatThrowOnly) {
    Begin();
    struct Case {
        float wallZ; // 0: open space
        float force;
        // The wall at 1.5 has its near face at 1.4, about 0.35 m from the front of the item at z
        // 1. That is close enough for the push to use 1 in place of 4.
        float expectedSpeed;                          // along +z just after the push
    } cases[] = {{0, 4, 4}, {0, 0, 0}, {1.5f, 4, 1}}; // the wall stays: last
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wallZ);
        if (c.wallZ > 0) Wall(c.wallZ);
        StopCountingItem& bottle = Item({0, 1.5f, 1});
        bottle.throwForce = c.force; // after creation, which turns 0 into 1
        bottle.Interact();
        // Listening starts after the pick up, so the single unequip counted below comes from the
        // throw.
        Listen();
        bottle.Throw({0, 0, 1});
        EXPECT_EQ(unequips, 1);
        EXPECT_TRUE(bottle.flare->activeSelf());
        EXPECT_TRUE(Shape(bottle).enabled());
        EXPECT_FALSE(Shape(bottle).isTrigger());
        EXPECT_FALSE(Body(bottle).isKinematic());
        // The push comes a moment after Throw returns, so the speed would still be missing if it
        // were read at once.
        StepSeconds(0.12f);
        Step();
        EXPECT_NEAR(Body(bottle).velocity().z, c.expectedSpeed, 0.3f);
        EXPECT_EQ(bottle.throwForce, c.force); // the authored force is kept for the next throw
        // The next bottle is thrown from the same place, so this one must be out of the way. The
        // handlers are removed too, because the next pass adds them again and a double entry would
        // count two unequips.
        bottle.gameObject().SetActive(false);
        Unlisten();
        unequips = 0;
        Step();
    }
}

TEST_F(ItemInteractableTest, AThrownItemSettlesIntoAFrozenTriggerAndAForceOfZeroOnlyLetsItFall) {
    Begin();
    StopCountingItem& thrown = Item({0, 1.0f, 1}, 2);
    StopCountingItem& released = Item({2, 1.0f, 1});
    released.throwForce = 0;
    thrown.Interact();
    released.Interact();
    thrown.Throw({0, 0, 1});
    released.Throw({0, 0, 1});
    // Long enough for both items to fall to the floor and for the thrown one to come to rest and
    // settle.
    StepSeconds(4);
    EXPECT_TRUE(Body(thrown).isKinematic());
    EXPECT_TRUE(Shape(thrown).isTrigger());
    EXPECT_FALSE(thrown.isMoving());
    EXPECT_GT(thrown.transform().position().z, 1.5f);
    // A 0.1 m box lying on the floor has its centre at 0.05.
    EXPECT_NEAR(released.transform().position().y, 0.05f, 0.05f); // fell to the floor, never pushed
    // An item let go with no force does not go through the settle: its body stays simulated,
    // unlike the thrown one.
    EXPECT_FALSE(Body(released).isKinematic());
    EXPECT_NEAR(released.transform().position().z, 1, 0.05f);
}

TEST_F(ItemInteractableTest, PickedUpAgainAtOnceAThrownItemStaysInHandWithItsColliderOff) {
    Begin();
    StopCountingItem& bottle = Item({0, 1.0f, 1}, 2);
    bottle.Interact();
    bottle.Throw({0, 0, 1});
    Step();
    bottle.Interact(); // caught again before the throw's impulse and the settle
    // Waits well past the time of both delayed steps, so either one would show here if the second
    // pick up had not cancelled its effect.
    StepSeconds(3);
    EXPECT_FALSE(Shape(bottle).enabled()) << "the settle would switch it back on as a trigger";
    EXPECT_TRUE(Body(bottle).isKinematic());
    EXPECT_FALSE(bottle.isMoving());
}

TEST_F(ItemInteractableTest, ATweenDropGlidesOntoTheFloorAndWithNoFloorFallsByPhysics) {
    Begin();
    StopCountingItem& key = Item({0, 3, 1}, 1, true);
    key.Interact();
    StepSeconds(1.0f); // in the hand, then dropped from where it was picked up
    // Carrying may have moved the item, so it is put back at a known height of 3 m before the
    // drop.
    key.transform().SetPosition({0, 3, 1});
    key.Throw({0, 0, 1});
    // During the glide the body stays frozen and the collider is a trigger, so the drop is moved
    // by the tween and not by physics.
    EXPECT_TRUE(Body(key).isKinematic());
    EXPECT_TRUE(Shape(key).enabled());
    EXPECT_TRUE(Shape(key).isTrigger());
    StepSeconds(1.3f);
    // The glide ends 0.1 above the floor. The narrow tolerance tells this apart from a physics
    // fall, which would leave the box's centre at 0.05.
    EXPECT_NEAR(key.transform().position().y, 0.1f, 0.01f);

    StopCountingItem& lost = Item({30, 3, 1}, 1, true); // past the floor's edge
    lost.Interact();
    StepSeconds(1.0f);
    lost.transform().SetPosition({30, 3, 1});
    lost.Throw({0, 0, 1});
    EXPECT_TRUE(Shape(lost).enabled());
    // With no floor below there is no point to glide to, so the item must become solid and
    // simulated, as in a throw.
    EXPECT_FALSE(Shape(lost).isTrigger());
    EXPECT_FALSE(Body(lost).isKinematic());
    StepSeconds(0.5f);
    EXPECT_LT(lost.transform().position().y, 2.5f);
}

TEST_F(ItemInteractableTest, TheHeldItemDarkensWithTheLightAndPutsItsColoursBackWhenLetGo) {
    Begin();
    GameObject& object = Make("Key");
    object.SetActive(false);
    MeshRenderer& own = object.AddComponent<MeshRenderer>();
    // The colours are set before the object wakes, because that is when they are stored as the
    // defaults: one for the item and one for the child.
    own.material().SetColor(Color{1, 0.6f, 0.2f, 1});
    MeshRenderer& part = Make("Ring", &object.transform()).AddComponent<MeshRenderer>();
    part.material().SetColor(Color{0.2f, 1, 1, 1});
    ItemInteractable& key = object.AddComponent<ItemInteractable>();
    object.SetActive(true);
    ASSERT_EQ(key.defaultMatColors.size(), 2u);

    const Color dark{0.2f, 0.2f, 0.2f, 1};
    struct Case {
        float light;
        Color tint;
    };
    // Light is clamped to 0..1 and blends from dark to the item's own colour. So 2 gives the full
    // colour, -1 gives dark, and 0.5 gives the middle: red (0.2 + 1) / 2 = 0.6 and green (0.2 +
    // 0.6) / 2 = 0.4.
    for (const Case& c : {Case{2, {1, 0.6f, 0.2f, 1}}, Case{-1, dark}, Case{0.5f, {0.6f, 0.4f, 0.2f, 1}}}) {
        key.ColorLerpIllumination(c.light);
        const Color shown = own.material().GetColor("_Color");
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(shown[i], c.tint[i], 1e-5f) << "light " << c.light << " channel " << i;
        EXPECT_EQ(own.material().GetColor("_EmissionColor"), shown);
    }
    key.Unequip();
    EXPECT_EQ(own.material().GetColor("_Color"), (Color{1, 0.6f, 0.2f, 1}));
    EXPECT_EQ(part.material().GetColor("_Color"), (Color{0.2f, 1, 1, 1}));
    // Letting go does not copy the restored colour to the emission as the blend does; emission
    // goes back to the dark value.
    EXPECT_EQ(part.material().GetColor("_EmissionColor"), dark);

    // A layer change has to reach the child parts as well, or the item would be split between two
    // layers.
    key.LayerSetNew("UI");
    EXPECT_EQ(object.layer(), LayerMask::NameToLayer("UI"));
    EXPECT_EQ(part.gameObject().layer(), LayerMask::NameToLayer("UI"));
    key.LayerDefaultCollision();
    EXPECT_EQ(part.gameObject().layer(), LayerMask::NameToLayer("ScenarioCollision"));
}

TEST_F(ItemInteractableTest, TheFirstTimeExamineSwapsTheShownPartsAndIsForgottenWithoutAnExamineObject) {
    Begin();
    GameObject& object = Make("Knife");
    object.SetActive(false);
    GameObject& blade = Make("Blade", &object.transform());
    GameObject& examine = Make("Examine", &object.transform());
    examine.SetActive(false);
    // The using declaration makes the method callable from the test, which can then start the
    // examine without equipping the item.
    struct ExaminingItem : ItemInteractable {
        using ItemInteractable::DisplayFirstTimeExamine;
    };
    ExaminingItem& knife = object.AddComponent<ExaminingItem>();
    knife.FirstTimeEquip = true;
    knife.FirstTimeExamine = &examine.AddComponent<Animator>();
    knife.NormalUse = {&blade};
    object.SetActive(true);
    // The flag survives waking because there is an examine object to show; the spoon below has
    // none and loses it.
    EXPECT_TRUE(knife.FirstTimeEquip);
    knife.DisplayFirstTimeExamine();
    EXPECT_FALSE(blade.activeSelf());
    EXPECT_TRUE(examine.activeSelf());
    // Ending the examine swaps the parts back and clears the flag, so the examine is shown once.
    knife.EndFirstTimeExamine();
    EXPECT_TRUE(blade.activeSelf());
    EXPECT_FALSE(examine.activeSelf());
    EXPECT_FALSE(knife.FirstTimeEquip);

    GameObject& plain = Make("Spoon");
    plain.SetActive(false);
    ItemInteractable& spoon = plain.AddComponent<ItemInteractable>();
    spoon.FirstTimeEquip = true; // nothing to show: it would block the drop for ever
    plain.SetActive(true);
    EXPECT_FALSE(spoon.FirstTimeEquip);
}

TEST_F(ItemInteractableTest, ASelfUsedItemWithADynamicCrosshairIsAskedToPlaceItEveryFrameWhileHeld) {
    struct AimingItem : ItemInteractable {
        int calls = 0;
        RectTransform* given = nullptr;
        void CrosshairDynamic(Canvas*, RectTransform* crosshair, float) override {
            ++calls;
            given = crosshair;
        }
    };
    RectTransform& cross = Make("Crosshair").AddComponent<RectTransform>();
    // Both crosshair styles point to the same transform, so the check on the given one holds
    // whichever style is in use.
    interaction->crosshairVhs = &cross;
    interaction->crosshairPsx = &cross;
    Begin();
    AimingItem& gun = Make("Gun").AddComponent<AimingItem>();
    gun.isUsableSelf = true;
    gun.hasDynamicCrosshair = true;
    ASSERT_TRUE(inventory->PickupItem(&gun));
    StepSeconds(1.0f);
    const int perSecond = gun.calls;
    // A loose lower bound is enough to show repeated calls, without tying the test to the frame
    // rate or to how long the item takes to get into the hand.
    EXPECT_GT(perSecond, 20);
    EXPECT_EQ(gun.given, &cross);
    gun.hasDynamicCrosshair = false;
    StepSeconds(0.5f);
    // The flag is read while the item is held, so clearing it stops the calls although the gun is
    // still in the hand.
    EXPECT_EQ(gun.calls, perSecond);
}

TEST_F(ItemInteractableTest, TheKillerTakingTheKeyTellsItsGraphOnlyWhileTheKeyLiesAtItsRespawnPoint) {
    Begin();
    GameObject& killer = Make("Killer");
    killer.SetActive(false);
    GraphOwner& graph = killer.AddComponent<GraphOwner>();
    // A graph with two states is enough: the current state's name tells whether the KeyStolen
    // event arrived.
    GraphLoadResult loaded = LoadGraphText(R"({"version": 1, "type": "StateMachine", "start": "Home",
        "states": [{"name": "Home", "transitions": [{"to": "Stolen", "event": "KeyStolen"}]}, {"name": "Stolen"}]})",
                                           "key.json");
    // Checked before the graph is moved out, so a mistake in the text shows up here and not as a
    // state that fails to change.
    ASSERT_TRUE(loaded.errors.empty());
    graph.SetGraph(std::move(loaded.graph));
    killer.SetActive(true);
    Transform& hook = Make("KeyHook").transform();
    StopCountingItem& key = Item({0, 1, 1});
    key.specialRespawnPoint = &hook;

    key.SlasherKeyGrab(&graph); // carried or lying elsewhere: nothing to steal
    EXPECT_EQ(graph.currentStateName(), "Home");
    // Respawning makes the key a child of its hook. That parent is what separates this grab from
    // the first one, which had to leave the graph in Home.
    key.RespawnActions();
    EXPECT_EQ(key.transform().parent(), &hook);
    key.SlasherKeyGrab(&graph);
    EXPECT_EQ(graph.currentStateName(), "Stolen");
}

} // namespace
} // namespace nh::test
