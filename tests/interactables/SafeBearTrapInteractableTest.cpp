#include "interactables/SafeBearTrapInteractable.h"
#include "engine/physics/Rigidbody.h"
#include "tests/player/ModeRig.h"

namespace nh::test {
namespace {

using OrsolinClone::SafeBearTrapInteractable;
using OrsolinClone::SafeBearTrapKillerTrigger;

// A safe trap lying shut at the player's feet: the item, two jaws and its killer trigger switched off.
class SafeBearTrapTest : public ModeRig {
protected:
    SafeBearTrapTest() {
        interaction->r = refs;
        inventory->r = refs;
        GameObject& object = Make("SafeBearTrap");
        object.SetTag("Scenario");
        object.transform().SetPosition({0, 0.05f, 1});
        object.AddComponent<BoxCollider>().SetIsTrigger(true);
        object.AddComponent<Rigidbody>().SetIsKinematic(true);
        right = &Make("JawRight", &object.transform()).transform();
        left = &Make("JawLeft", &object.transform()).transform();
        GameObject& trigger = Make("KillerTrigger", &object.transform());
        jaws = &trigger.AddComponent<SafeBearTrapKillerTrigger>();
        jaws->trapRight = right;
        jaws->trapLeft = left;
        jaws->closedDegrees = 70;
        trigger.SetActive(false);
        trap = &object.AddComponent<SafeBearTrapInteractable>();
        trap->safeBearTrap = jaws;
        trap->isUsableSelf = true;
        refs->inventory = inventory;
        Begin();
    }

    void PickUp() {
        trap->Interact();
        StepSeconds(0.7f);
        ASSERT_EQ(inventory->EquippedItem.Get(), trap);
    }

    SafeBearTrapInteractable* trap = nullptr;
    SafeBearTrapKillerTrigger* jaws = nullptr;
    Transform* right = nullptr;
    Transform* left = nullptr;
};

TEST_F(SafeBearTrapTest, UsedFromTheHandItIsSetOpenOnTheFloorAndPickedUpAgainItShuts) {
    PickUp();
    EXPECT_FALSE(trap->isSetUp);
    trap->Use();
    EXPECT_TRUE(trap->isSetUp);
    EXPECT_TRUE(jaws->isOpen);
    EXPECT_TRUE(jaws->gameObject().activeSelf()) << "armed";
    EXPECT_EQ(inventory->EquippedItem.Get(), nullptr) << "dropped where the player stands";
    EXPECT_TRUE(log.Contains("Set up trap"));
    StepSeconds(0.2f);
    EXPECT_NEAR(right->localEulerAngles().z, 0, 0.1f);

    PickUp(); // equipping closes the jaws
    EXPECT_FALSE(trap->isSetUp);
    EXPECT_FALSE(jaws->isOpen);
    EXPECT_FALSE(jaws->gameObject().activeSelf());
    EXPECT_NEAR(right->localEulerAngles().z, 70, 0.1f);
    EXPECT_NEAR(left->localEulerAngles().z, 360 - 70, 0.1f);
}

TEST_F(SafeBearTrapTest, ATrapThatCaughtTheKillerCannotBePickedUp) {
    trap->caughtKiller = true;
    trap->Interact();
    StepSeconds(0.7f);
    EXPECT_EQ(inventory->EquippedItem.Get(), nullptr);
    EXPECT_TRUE(inventory->items.empty());
}

TEST_F(SafeBearTrapTest, ASavedSetUpTrapLoadsOpenAndArmed) {
    trap->LoadSetup();
    EXPECT_TRUE(trap->isSetUp);
    EXPECT_TRUE(jaws->isOpen);
    EXPECT_TRUE(jaws->gameObject().activeSelf());
}

} // namespace
} // namespace nh::test
