/*
 * Exercises one bear trap through catching, prying, disarming and the player's death. The fixture
 * builds a small scene with the trap, its jaws and a knife, starts it and aims the player at the
 * trap. Tests then move the player, call the trap's interaction directly, raise messages by hand
 * and step time, and read back the trap's state, the inventory, the camera and some static
 * counters. The counters outlive a test, so the fixture resets them before and after. Aim has to
 * be kept on the trap while prying or disarming, since a look-away message cancels either.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/effects/BleedBehavior.h"
#include "core/language/LanguageController.h"
#include "engine/physics/Rigidbody.h"
#include "interactables/BearTrap.h"
#include "interactables/ItemInteractable.h"
#include "tests/player/ModeRig.h"

namespace nh::test {
namespace {

using OrsolinClone::BearTrap;
using OrsolinClone::ItemInteractable;
using Trap = OrsolinClone::BearTrap::States;
using Tessoral::Tools::Language::LanguageController;

// The message handler below is a plain function with no fixture to write into, so the list lives
// in a function-local static. It keeps its entries from test to test until the constructor clears
// it.
std::vector<GameObject*>& Removed() {
    static std::vector<GameObject*> removed;
    return removed;
}
void OnRemoved(GameObject* const& unit) { Removed().push_back(unit); }

// An open trap 3 m ahead of the player on the floor: the unit object, the trap child with its trigger,
// two jaws, the tool point and the pivot; and a knife lying at the player's feet.
class BearTrapTest : public ModeRig {
protected:
    BearTrapTest() {
        // Reset before the trap is built, because the first test expects the count to be exactly 1
        // once the scene has started.
        BearTrap::SpawnedTraps = 0;
        BleedBehavior::BloodAmount = 0;
        BleedBehavior::minBloodAmount = 0;
        Removed().clear();
        Message::RemoveBearTrap.Add(&OnRemoved);

        unit = &Make("BearTrap");
        unit->transform().SetPosition({0, 0, 1.2f});
        GameObject& trapObject = Make("Trap", &unit->transform());
        trapObject.SetTag("Scenario");
        trapObject.transform().SetLocalPosition({0, 0.1f, 0});
        trapObject.AddComponent<BoxCollider>().SetIsTrigger(true);
        right = &Make("JawRight", &trapObject.transform()).transform();
        left = &Make("JawLeft", &trapObject.transform()).transform();
        Transform& pivot = Make("Pivot", &trapObject.transform()).transform();
        toolPoint = &Make("ToolPoint", &pivot).transform();
        trap = &trapObject.AddComponent<BearTrap>();
        trap->trapRight = right;
        trap->trapLeft = left;
        trap->closedDegrees = 60;
        // Each press adds 0.1, so nine presses leave about 0.9, still stuck, and the tenth frees
        // the player.
        trap->fillRate = 0.1f;
        // With no drain, progress from presses stays put while time is stepped. The test of the
        // closing jaws sets its own rate.
        trap->drainRate = 0;
        // Progress per second while the tool is at work: 0.7 s of filling gives 0.35.
        trap->disableFillRate = 0.5f;
        trap->placeItemPt = toolPoint;
        trap->placePivot = &pivot;
        // Compared with the identity given to MakeTool, not with the name of the tool's object.
        trap->itemRequired_Name = "Knife";
        trap->failedString = "You need a tool";
        trap->InteractionString = "Bear trap";
        trap->DisabledEvent.AddListener([this] { ++freed; });

        knife = MakeTool("Knife", "Knife");
        interaction->r = refs;
        Begin();
        LookAtTrap();
    }
    ~BearTrapTest() override {
        // The message is static, so a handler left on it would stay registered into the following
        // tests.
        Message::RemoveBearTrap.Remove(&OnRemoved);
        BearTrap::SpawnedTraps = 0;
        BleedBehavior::BloodAmount = 0;
        BleedBehavior::minBloodAmount = 0;
    }

    // The identity goes into originalInteractionString, the text a trap matches a tool by, while
    // the name only labels the object. The tool lies at x = 2, clear of the trap at z = 1.2, and
    // is kinematic so that gravity leaves it where it is put.
    ItemInteractable* MakeTool(const char* name, const char* identity) {
        GameObject& object = Make(name);
        object.SetTag("Scenario");
        object.transform().SetPosition({2, 0.05f, 0});
        object.AddComponent<BoxCollider>().SetIsTrigger(true);
        object.AddComponent<Rigidbody>().SetIsKinematic(true);
        auto& item = object.AddComponent<ItemInteractable>();
        item.originalInteractionString = identity;
        return &item;
    }
    // Puts the item in the player's hand through the inventory's change routine.
    void Hold(ItemInteractable* item) {
        // A failed ASSERT in this helper returns from the helper only, and the calling test
        // carries on. The 0.7 s covers the change routine, after which the item has to be the
        // equipped one.
        ASSERT_TRUE(inventory->PickupItem(item));
        StepSeconds(0.7f);
        ASSERT_EQ(inventory->EquippedItem.Get(), item);
    }
    // The look-at interaction reports what the player aims at every frame; aiming away from a trap
    // ends a disarm and snaps a prying player's jaws.
    void LookAtTrap() {
        // The eye is taken as 1.6 m above the player's position. From the origin the trap is 1.2 m
        // ahead and 1.5 m below the eye, so the pitch is atan2(1.5, 1.2), about 51 degrees,
        // positive being down. Yaw is fixed at 0, so this works only with the trap straight ahead
        // along +z or underfoot. Standing on the trap gives 90 degrees, which is held to 85.
        const Vector3 eye = player->transform().position() + Vector3{0, 1.6f, 0};
        const Vector3 to = trap->transform().position() - eye;
        const float pitch = std::atan2(-to.y, std::sqrt(to.x * to.x + to.z * to.z)) * 57.2958f;
        body->mouseLook.cameraTargetRot = Quaternion::Euler(std::min(pitch, 85.0f), 0, 0);
        StepFrames(2);
    }
    // Puts the player right on the trap, waits out the pull and the snapping jaws, then aims down
    // again, so that a later look-away comes only from the test itself.
    void StepIn() {
        player->transform().SetPosition({0, 0, 1.2f});
        StepSeconds(0.3f);
        LookAtTrap();
    }
    // No time passes between the presses, so a drain rate cannot eat into them.
    void Presses(int count) {
        for (int i = 0; i < count; ++i) trap->Interact();
    }
    float RightRoll() const { return right->localEulerAngles().z; }

    GameObject* unit = nullptr;
    BearTrap* trap = nullptr;
    Transform* right = nullptr;
    Transform* left = nullptr;
    Transform* toolPoint = nullptr;
    ItemInteractable* knife = nullptr;
    int freed = 0;
};

TEST_F(BearTrapTest, SteppingInSnapsTheJawsHoldsThePlayerOnTheTrapAndBleedsTheScreen) {
    EXPECT_EQ(BearTrap::SpawnedTraps, 1);
    // Starts 0.2 m off the trap's centre on both axes, so that the pull has a distance to cover.
    // Being caught shows within two frames, but the pull and the jaws take time and are read 0.3 s
    // later.
    player->transform().SetPosition({0.2f, 0, 1.0f});
    StepFrames(2);
    ASSERT_EQ(trap->state(), Trap::Stuck);
    EXPECT_EQ(states->StateCheck(), States::Trapped);
    EXPECT_FLOAT_EQ(BleedBehavior::BloodAmount, 1);
    EXPECT_FLOAT_EQ(BleedBehavior::minBloodAmount, 0.5f);
    EXPECT_EQ(trap->InteractionString, LanguageController::GetStringForEntryByGUID(BearTrap::StuckGUID));
    StepSeconds(0.3f);
    EXPECT_NEAR(player->transform().position().x, 0, 0.01f) << "pulled onto the trap";
    EXPECT_NEAR(player->transform().position().z, 1.2f, 0.01f);
    EXPECT_NEAR(RightRoll(), 60, 0.1f);
}

TEST_F(BearTrapTest, TheTenthPressFreesThePlayerAndTheTrapShrinksAway) {
    StepIn();
    Presses(9);
    EXPECT_EQ(trap->state(), Trap::Stuck) << "nine presses reach only about 0.9";
    // Lets the jaws follow the presses before the roll is read: 60 * (1 - 0.9) leaves about 6
    // degrees.
    Step();
    EXPECT_NEAR(RightRoll(), 60 * (1 - 0.9f), 0.5f) << "the jaws open with the progress";
    Presses(1);
    EXPECT_EQ(trap->state(), Trap::Disabled);
    EXPECT_EQ(states->StateCheck(), States::Normal);
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(BearTrap::SpawnedTraps, 0);
    // The removal message carries the root unit, not the child object that holds the trap
    // component.
    EXPECT_EQ(Removed(), std::vector<GameObject*>{unit});
    EXPECT_FALSE(trap->collider->enabled());
    StepSeconds(0.6f);
    EXPECT_FLOAT_EQ(BleedBehavior::minBloodAmount, 0);
}

TEST_F(BearTrapTest, TheJawsCloseOverTimeAndLookingAwaySnapsThemShutLosingAllProgress) {
    trap->drainRate = 0.2f;
    StepIn();
    Presses(5);
    StepSeconds(1);
    // Five presses give 0.5, and one second at 0.2 takes 0.2 back, which leaves 0.3.
    EXPECT_NEAR(trap->disableTrapProgress, 0.3f, 0.02f);
    Message::LookingAtInteractableEvent.Raise(trap);
    EXPECT_GT(trap->disableTrapProgress, 0.0f) << "still looking at the trap";
    Message::LookingAtInteractableEvent.Raise(nullptr);
    EXPECT_FLOAT_EQ(trap->disableTrapProgress, 0);
    EXPECT_EQ(trap->state(), Trap::Stuck);
    Message::LookingAtInteractableEvent.Raise(nullptr); // no progress: nothing happens
    EXPECT_EQ(trap->state(), Trap::Stuck);
}

TEST_F(BearTrapTest, DisarmingWithTheToolResumesWhereItStoppedAndEndsInPlaceOfTheTrap) {
    Hold(knife);
    trap->Interact();
    ASSERT_EQ(trap->state(), Trap::Disabling);
    EXPECT_EQ(inventory->EquippedItem.Get(), nullptr) << "the tool left the hand";
    EXPECT_EQ(knife->transform().parent(), toolPoint);
    EXPECT_GT(camera->fieldOfView, 30.0f) << "narrowing over 1 s";
    StepSeconds(0.6f);
    EXPECT_TRUE(trap->canFill);
    StepSeconds(0.6f);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 30);
    const float stopped = trap->disableTrapProgress;
    // 1.2 s have passed since the interaction and the tool took 0.5 s to arrive, so filling ran
    // for 0.7 s: 0.7 * 0.5 = 0.35. The value is kept because the second attempt has to go on from
    // it.
    EXPECT_NEAR(stopped, 0.35f, 0.05f) << "0.5 a second from the tool's arrival at 0.5 s";

    trap->Release();
    EXPECT_EQ(trap->state(), Trap::Normal);
    EXPECT_FALSE(trap->canFill);
    StepSeconds(0.7f);
    EXPECT_EQ(inventory->EquippedItem.Get(), knife) << "the tool came back to the hand";
    EXPECT_FLOAT_EQ(trap->disableTrapProgress, stopped);

    trap->Interact();
    ASSERT_EQ(trap->state(), Trap::Disabling);
    // Tool travel, then the rest of the way to 0.95 at 0.5 a second, then a margin. From 0.35 that
    // is 0.5 + 1.2 + 0.1 = 1.8 s, too short if progress had started again from 0.
    StepSeconds(0.5f + (0.95f - stopped) / 0.5f + 0.1f);
    EXPECT_EQ(trap->state(), Trap::Reset);
    EXPECT_FALSE(unit->activeSelf());
    EXPECT_EQ(BearTrap::SpawnedTraps, 1) << "disarming does not lower the count";
    EXPECT_TRUE(Removed().empty());
    EXPECT_TRUE(log.Contains("Spawning safe trap"));
    // The tool has to return to the hand even though the trap's unit is inactive by now.
    StepSeconds(0.7f);
    EXPECT_EQ(inventory->EquippedItem.Get(), knife);
}

TEST_F(BearTrapTest, LettingGoBeforeTheToolIsInPlaceNeverStartsTheProgress) {
    Hold(knife);
    trap->Interact();
    StepSeconds(0.2f);
    // Comes at 0.2 s, before the tool's arrival at 0.5 s. The full second that follows would
    // expose an arrival that still switched the filling on.
    Message::LookingAtInteractableEvent.Raise(nullptr);
    EXPECT_EQ(trap->state(), Trap::Normal);
    StepSeconds(1);
    EXPECT_FALSE(trap->canFill);
    EXPECT_FLOAT_EQ(trap->disableTrapProgress, 0);
}

TEST_F(BearTrapTest, OnlyTheRightToolDisarmsAndTheRefusalShowsForTwoSeconds) {
    struct Case {
        const char* name;
        const char* identity; // null: empty hands
        bool referenced;      // the trap's itemRequired points at another item with this identity
        Trap expected;
    };
    const Case cases[] = {
        {"empty hands", nullptr, false, Trap::Normal},
        {"a bottle", "Bottle", false, Trap::Normal},
        {"another knife, by name", "Knife", false, Trap::Disabling},
        {"same identity as the referenced tool", "Pliers", true, Trap::Disabling},
    };
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A match by name stores the held tool in this field, so it is cleared to keep one case
        // from deciding the next.
        trap->itemRequired = nullptr;
        ItemInteractable* held = nullptr;
        if (c.identity) {
            held = MakeTool(("Tool" + std::to_string(made++)).c_str(), c.identity);
            // A separate object that shares only the identity. "Pliers" differs from the trap's
            // required name, so this case can pass only through the reference.
            if (c.referenced) trap->itemRequired = MakeTool("Referenced", c.identity);
            Hold(held);
        }
        trap->Interact();
        EXPECT_EQ(trap->state(), c.expected);
        if (c.expected == Trap::Normal) {
            EXPECT_EQ(trap->InteractionString, "You need a tool");
            StepSeconds(2.1f);
            EXPECT_EQ(trap->InteractionString,
                      LanguageController::GetStringForEntryByGUID(trap->InteractionStringGUID));
        } else {
            EXPECT_EQ(trap->itemRequired.Get() == held, !c.referenced) << "a tool matched by name becomes the tool";
            trap->Release();
            StepSeconds(0.7f);
        }
        // A released tool goes back to the hand, and the next case must not start with it.
        inventory->ClearInventory();
    }
}

TEST_F(BearTrapTest, ATrapBeingDisarmedDoesNotCatchThePlayerSteppingIn) {
    Hold(knife);
    trap->Interact();
    player->transform().SetPosition({0, 0, 0.7f}); // feet in the trigger, the trap still in sight
    // Besides aiming, this runs the frames in which a catch would happen. From z = 0.7 the pitch
    // is about 72 degrees, below the limit of 85.
    LookAtTrap();
    EXPECT_EQ(trap->state(), Trap::Disabling);
    EXPECT_NE(states->StateCheck(), States::Trapped);
}

// Three deaths in a row on the same trap. The one that hides the unit has to come last, since the
// others need the trap active.
TEST_F(BearTrapTest, DeathHidesATrapHoldingThePlayerAndEndsADisarmButLeavesAnOpenTrap) {
    Message::PlayerDied.Raise();
    EXPECT_EQ(trap->state(), Trap::Normal);
    EXPECT_TRUE(unit->activeSelf()) << "dying near an open trap leaves it";

    Hold(knife);
    trap->Interact();
    StepSeconds(0.6f);
    ASSERT_TRUE(trap->canFill);
    Message::PlayerDied.Raise();
    EXPECT_EQ(trap->state(), Trap::Normal);
    EXPECT_FALSE(trap->canFill);
    StepSeconds(0.7f);
    EXPECT_EQ(inventory->EquippedItem.Get(), knife) << "the exit handed the tool back";

    StepIn();
    ASSERT_EQ(trap->state(), Trap::Stuck);
    Message::PlayerDied.Raise();
    EXPECT_EQ(trap->state(), Trap::Normal);
    EXPECT_FALSE(unit->activeSelf());
    EXPECT_EQ(BearTrap::SpawnedTraps, 1) << "a trap hidden on death still counts";
}

} // namespace
} // namespace nh::test
