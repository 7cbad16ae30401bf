/*
 * Plays the picking up, using, throwing and storing of items as a player would, with the body
 * placed in the house, the view turned to a target and keys or touches injected. Enter has to run
 * first, since it loads the house and fills the pointers that the helpers use. The aim decides
 * what E or the action button acts on, so the tests turn the view before they press. Noises raised
 * through a static event are gathered in a list, which the throwing tests clear just before the
 * throw.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <utility>
#include <vector>

#include "core/hub/Message.h"
#include "core/input/ControllerState.h"
#include "core/input/MobileController.h"
#include "engine/base/Quaternion.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Graphic.h"
#include "interactables/ItemInteractable.h"
#include "interactables/StateInteractable.h"
#include "player/FirstPersonController.h"
#include "player/InteractionSystem.h"
#include "player/Inventory.h"
#include "tests/scenarios/HouseScenario.h"

namespace nh::test {
namespace {

using OrsolinClone::FirstPersonController;
using OrsolinClone::InteractionSystem;
using OrsolinClone::Inventory;
using OrsolinClone::ItemInteractable;

// The carryable items of the shipped house, played headless on a 1280 x 720 screen from injected keys and
// touches. The player is set down beside an item and turned towards it as a mouse flick would turn it.
class ItemsInHouseTest : public HouseScenario {
protected:
    // The event is static and outlives the fixture, so the destructor has to remove the same
    // object and method; otherwise a later noise would call into a destroyed test.
    ItemsInHouseTest() { Message::Detectable::NoiseMadeEvent.Add(this, &ItemsInHouseTest::OnNoise); }
    ~ItemsInHouseTest() override { Message::Detectable::NoiseMadeEvent.Remove(this, &ItemsInHouseTest::OnNoise); }
    void OnNoise(const Vector3& at, const float& radius) { noises.emplace_back(at, radius); }

    void Enter() {
        LoadHouseInEnglish();
        player = GameObject::Find("Player");
        ASSERT_NE(player, nullptr);
        body = player->GetComponent<FirstPersonController>();
        look = player->GetComponent<InteractionSystem>();
        inventory = player->GetComponent<Inventory>();
        ASSERT_TRUE(body && look && inventory);
        prompt = look->interactionTextPsx.Get();
        ASSERT_NE(prompt, nullptr);
        Play(0.5f);
    }
    // Sets the player down with its feet at `feet`, looking towards `target`.
    void StandAndLookAt(Vector3 feet, Vector3 target) {
        player->transform().SetPosition(feet);
        // A frame runs before LookAt reads the head's position, so that the angles are worked out
        // from the new place and not the old one.
        Step(Frame);
        LookAt(target);
    }
    void LookAt(Vector3 target) {
        const Vector3 eye = body->head()->position();
        const Vector3 to = target - eye;
        // Yaw is measured from +z towards +x, hence x before z: a target straight along +x gives
        // atan2(1, 0), which is 90 degrees.
        const float yaw = std::atan2(to.x, to.z) * 180 / std::numbers::pi_v<float>;
        // The minus sign makes looking down positive: a target one unit ahead and one below gives
        // -atan2(-1, 1), which is 45 degrees.
        const float pitch = -std::atan2(to.y, std::sqrt(to.x * to.x + to.z * to.z)) * 180 / std::numbers::pi_v<float>;
        Turn(yaw, pitch);
    }
    void Turn(float yaw, float pitch) {
        player->transform().SetRotation(Quaternion::Euler({0, yaw, 0})); // the mouse look turns from here
        // Yaw goes to the body and pitch to the camera. The pitch is only a target rotation, and
        // the frames played next give the camera time to reach it.
        body->mouseLook.cameraTargetRot = Quaternion::Euler({pitch, 0, 0});
        Play(0.3f);
    }
    // Holds `key` until `done` or `seconds` have passed.
    void HoldUntil(const char* key, const std::function<bool()>& done, float seconds = 8) {
        // The condition is checked before each frame, so no step is made in the loop if it already
        // holds. The time limit ends the loop when something blocks the way, without reporting it,
        // so callers check where the player got to. The last frame lets the release be seen.
        keys().KeyDown(key);
        for (float t = 0; t < seconds && !done(); t += Frame) Step(Frame);
        keys().KeyUp(key);
        Step(Frame);
    }
    Vector3 Feet() const { return player->transform().position(); }
    ItemInteractable* Item(const char* name) const {
        GameObject* object = GameObject::Find(name);
        return object ? object->GetComponent<ItemInteractable>() : nullptr;
    }
    // Null means an empty hand.
    ItemInteractable* Held() const { return inventory->EquippedItem.Get(); }

    // The overlay's buttons on the 1280 x 720 screen (bottom-left origin), in the VHS layout.
    static constexpr Vector2 ActionButton{1160, 260};
    // Pixel positions like these hold only for this screen size and button layout.
    static constexpr Vector2 DropButton{900, 130};
    void Tap(int finger, Vector2 at) {
        keys().TouchDown(finger, at);
        StepFrames(2, Frame);
        keys().TouchUp(finger, at);
        StepFrames(2, Frame);
    }

    GameObject* player = nullptr;
    FirstPersonController* body = nullptr;
    InteractionSystem* look = nullptr;
    Inventory* inventory = nullptr;
    Text* prompt = nullptr;
    // One entry for each noise in the order raised: where it was made and its radius.
    std::vector<std::pair<Vector3, float>> noises;
};

TEST_F(ItemsInHouseTest, TheSpareKeyIsPickedUpInTheBedroomAndOpensTheHallCabinet) {
    Enter();
    ItemInteractable* key = Item("SpareKey");
    ASSERT_NE(key, nullptr);
    StandAndLookAt({0.5f, 0, 6.3f}, key->transform().position());
    EXPECT_EQ(look->currentlyLookingAt.Get(), key);
    EXPECT_EQ(prompt->text, "Pick up the spare key");

    Press("E");
    Play(1.0f);
    EXPECT_EQ(Held(), key);
    EXPECT_TRUE(inventory->CheckForItem("SpareKey"));
    // In the hand the key's collider is off; the chest test checks that it comes back on when the
    // key is put down.
    EXPECT_FALSE(key->collider->enabled());

    // Through the bedroom doorway into the hall and along to the cabinet.
    Turn(180, 0);
    // Facing -z, D moves towards -x, W towards -z and A towards +x. The legs run in this order to
    // line up with the doorway first, pass through it, and only then turn aside to the cabinet.
    HoldUntil("D", [&] { return Feet().x <= 0.05f; }); // facing south, D steps west
    HoldUntil("W", [&] { return Feet().z <= -1.8f; });
    HoldUntil("A", [&] { return Feet().x >= 1.2f; });
    // Catches a walk that was blocked and ran out of time. The limits are a little looser than the
    // targets of the legs, 1.1 against 1.2 and -1.6 against -1.8.
    ASSERT_GE(Feet().x, 1.1f);
    ASSERT_LE(Feet().z, -1.6f);
    GameObject* cabinetObject = GameObject::Find("HallCabinet");
    ASSERT_NE(cabinetObject, nullptr);
    auto* cabinet = cabinetObject->GetComponent<OrsolinClone::StateInteractable>();
    LookAt(cabinetObject->transform().position());
    EXPECT_EQ(look->currentlyLookingAt.Get(), cabinet);
    EXPECT_EQ(prompt->text, "Open the cabinet");

    Press("E");
    EXPECT_EQ(cabinet->stateIndexCurrent, 1);
    // The state changes with the press, while the prompt is read only after a few more frames.
    Play(0.2f);
    EXPECT_EQ(prompt->text, "Close the cabinet");
    GameObject* door = Child(cabinetObject, "CabinetDoor");
    ASSERT_NE(door, nullptr);
    // Opening is shown by switching the door object off, not by swinging it.
    EXPECT_FALSE(door->activeSelf());
}

TEST_F(ItemsInHouseTest, TheThrownBottleIsHeardWhereItLands) {
    Enter();
    ItemInteractable* bottle = Item("Bottle");
    ASSERT_NE(bottle, nullptr);
    StandAndLookAt({7.6f, 0, 2.2f}, bottle->transform().position());
    EXPECT_EQ(prompt->text, "Pick up the bottle");
    Press("E");
    Play(1.0f);
    ASSERT_EQ(Held(), bottle);

    Turn(270, 0); // west, over the open kitchen floor
    // Drops the noises made so far, so that the first entry read below comes from the throw.
    noises.clear();
    Press("G");
    EXPECT_EQ(Held(), nullptr);
    Play(2.0f);
    ASSERT_FALSE(noises.empty());
    EXPECT_LT(noises[0].first.y, 0.4f); // on the floor, not in the hand
    EXPECT_LT(noises[0].first.x, 7.0f); // ahead of the player
    EXPECT_EQ(noises[0].second, 6.0f);
}

TEST_F(ItemsInHouseTest, TheOverlaysActionAndDropButtonsPickUpAndThrowTheBottle) {
    Enter();
    ItemInteractable* bottle = Item("Bottle");
    ASSERT_NE(bottle, nullptr);
    Tap(1, {640, 360}); // the first touch reveals the overlay and presses nothing
    ASSERT_TRUE(MobileController::instance);
    MobileController::instance->SetControlMode(true);
    StepFrames(2, Frame);
    GameObject* drop = MobileController::instance->DropItem.Get();
    ASSERT_NE(drop, nullptr);
    EXPECT_FALSE(drop->activeSelf()); // nothing in hand

    StandAndLookAt({7.6f, 0, 2.2f}, bottle->transform().position());
    Tap(2, ActionButton);
    Play(1.0f);
    ASSERT_EQ(Held(), bottle);
    EXPECT_TRUE(drop->activeSelf());

    Turn(270, 0);
    noises.clear();
    // The throw has to work from the button as it does from G: the hand is empty at once and the
    // landing is heard later.
    Tap(3, DropButton);
    EXPECT_EQ(Held(), nullptr);
    Play(2.0f);
    ASSERT_FALSE(noises.empty());
    EXPECT_LT(noises[0].first.y, 0.4f);
    // The button follows the hand: hidden while it is empty, shown with the bottle, hidden again
    // after the throw.
    EXPECT_FALSE(drop->activeSelf());
}

TEST_F(ItemsInHouseTest, TheChestInTheBedroomKeepsWhatThePlayerCarries) {
    Enter();
    ItemInteractable* key = Item("SpareKey");
    ASSERT_NE(key, nullptr);
    StandAndLookAt({0.5f, 0, 6.3f}, key->transform().position());
    Press("E");
    Play(1.0f);
    ASSERT_EQ(Held(), key);
    GameObject* chest = GameObject::Find("Chest");
    ASSERT_NE(chest, nullptr);
    StandAndLookAt({-2, 0, 4.6f}, chest->transform().position());
    EXPECT_EQ(prompt->text, "Put your things in the chest");
    Press("E");
    EXPECT_EQ(Held(), nullptr);
    EXPECT_TRUE(inventory->items.empty());
    // The key is handed to the chest's first slot as soon as E is pressed, but its final place is
    // checked only after a further wait.
    EXPECT_EQ(key->transform().parent(), &Child(chest, "ChestSlot0")->transform());
    Play(1.5f);
    EXPECT_TRUE(key->gameObject().activeSelf());
    // With its collider on again the key can be aimed at and taken back from the chest.
    EXPECT_TRUE(key->collider->enabled());
    EXPECT_NEAR(key->transform().position().x, -2.5f, 0.05f); // kept on the chest, within reach again
    EXPECT_GT(key->transform().position().y, 0.5f);
}

} // namespace
} // namespace nh::test
