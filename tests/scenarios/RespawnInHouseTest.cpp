#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/base/Quaternion.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "interactables/ItemInteractable.h"
#include "player/FirstPersonController.h"
#include "player/Inventory.h"
#include "tests/scenarios/HouseScenario.h"
#include "world/respawn/ItemOffMapTracker.h"

namespace nh::test {
namespace {

using OrsolinClone::ItemInteractable;

// The attic's east window opens onto nothing: what is thrown out falls into a volume outside that
// sends it back in, onto the crate beside the window; a planter hanging outside drops as the player
// comes to the window. Deep below the house a catch-all volume parks whatever fell out of the level at
// the hall's respawn point, or at the bunker's once the player has been down in the stairwell pit.
class RespawnInHouseTest : public HouseScenario {
protected:
    void Enter() {
        LoadHouseInEnglish();
        player = GameObject::Find("Player");
        ASSERT_NE(player, nullptr);
        body = player->GetComponent<OrsolinClone::FirstPersonController>();
        inventory = player->GetComponent<OrsolinClone::Inventory>();
        GameObject* jarObject = GameObject::Find("AtticJar");
        jar = jarObject ? jarObject->GetComponent<ItemInteractable>() : nullptr;
        ASSERT_TRUE(body && inventory && jar);
        Play(0.5f);
    }
    void StandAt(Vector3 feet, float yaw, float pitch) {
        player->transform().SetPosition(feet);
        Turn(yaw, pitch);
    }
    void Turn(float yaw, float pitch) {
        player->transform().SetRotation(Quaternion::Euler(0, yaw, 0));
        body->mouseLook.characterTargetRot = Quaternion::Euler(0, yaw, 0);
        body->mouseLook.cameraTargetRot = Quaternion::Euler(pitch, 0, 0);
        Play(0.3f);
    }
    void LookAt(Vector3 target) {
        const Vector3 to = target - body->head()->position();
        const float yaw = std::atan2(to.x, to.z) * 180 / std::numbers::pi_v<float>;
        const float pitch = -std::atan2(to.y, std::sqrt(to.x * to.x + to.z * to.z)) * 180 / std::numbers::pi_v<float>;
        Turn(yaw, pitch);
    }
    void PickUp(ItemInteractable& item) {
        LookAt(item.transform().position());
        Press("E");
        Play(1.0f);
    }
    // Lets `lost` slip out of the level far from any floor, as an item falling through a gap would.
    void LoseBelowTheHouse(ItemInteractable& lost, Vector3 at) {
        lost.transform().SetParent(nullptr, true);
        lost.transform().SetPosition(at);
        lost.collider->SetIsTrigger(false);
        lost.rigidbody->SetIsKinematic(false);
        lost.rigidbody->SetUseGravity(true);
    }
    ItemInteractable* Held() const { return inventory->EquippedItem.Get(); }

    GameObject* player = nullptr;
    OrsolinClone::FirstPersonController* body = nullptr;
    OrsolinClone::Inventory* inventory = nullptr;
    ItemInteractable* jar = nullptr;
};

TEST_F(RespawnInHouseTest, AJarThrownOutOfTheAtticWindowComesBackOntoTheCrateBesideItToBePickedUpAgain) {
    Enter();
    StandAt({13.4f, 3.3f, -0.2f}, 180, 40);
    PickUp(*jar);
    ASSERT_EQ(Held(), jar);

    GameObject* planter = GameObject::Find("HangingPlanter");
    ASSERT_NE(planter, nullptr);
    StandAt({14.2f, 3.3f, 0}, 90, -8); // at the window, aiming a little up over the sill
    Press("G");
    ASSERT_EQ(Held(), nullptr) << "thrown";
    float furthest = 0;
    for (int i = 0; i < 120; ++i) {
        Step(Frame);
        furthest = std::max(furthest, jar->transform().position().x);
    }
    EXPECT_GT(furthest, 15.3f) << "out of the window";
    const Vector3 at = jar->transform().position();
    EXPECT_NEAR(at.x, 14.35f, 0.05f);
    EXPECT_NEAR(at.z, -1.2f, 0.05f);
    EXPECT_NEAR(at.y, 3.9f, 0.05f) << "settled on the crate below the window's point";

    StandAt({13.4f, 3.3f, -0.6f}, 90, 0);
    PickUp(*jar);
    EXPECT_EQ(Held(), jar) << "in reach again";

    keys().KeyDown("W"); // the sill is too high and the opening too low to climb out
    for (int i = 0; i < 8; ++i) {
        Press("Space");
        Play(0.4f);
    }
    keys().KeyUp("W");
    EXPECT_LT(player->transform().position().x, 14.9f);
    EXPECT_GT(player->transform().position().y, 3.2f);

    const GameObject* house = GameObject::Find("HouseRespawnPoint");
    ASSERT_NE(house, nullptr);
    EXPECT_EQ(planter->transform().parent(), &house->transform()) << "the planter fell out of the level";
    EXPECT_EQ(planter->transform().localPosition(), ItemOffMapTracker::ParkedBodyOffset);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(RespawnInHouseTest, AnItemLostBelowTheHouseIsParkedAtTheHallPointThenAtTheBunkerOnceThePlayerWentDown) {
    Enter();
    GameObject* hall = GameObject::Find("HouseRespawnPoint");
    GameObject* bunker = GameObject::Find("BunkerRespawnPoint");
    GameObject* bottleObject = GameObject::Find("Bottle");
    ASSERT_TRUE(hall && bunker && bottleObject);
    auto* bottle = bottleObject->GetComponent<ItemInteractable>();

    LoseBelowTheHouse(*bottle, {20, -10, 20});
    Play(3);
    EXPECT_EQ(bottle->transform().parent(), &hall->transform());
    EXPECT_EQ(bottle->transform().localPosition(), Vector3::zero());
    EXPECT_TRUE(bottle->rigidbody->isKinematic()) << "frozen where the player finds it";
    StandAt({1.5f, 0, 0.6f}, 0, 0);
    PickUp(*bottle);
    EXPECT_EQ(Held(), bottle);

    StandAt({-5.5f, -6, 0.5f}, 0, 0); // down in the stairwell pit
    Play(0.5f);
    LoseBelowTheHouse(*jar, {-30, -10, 0});
    Play(3);
    EXPECT_EQ(jar->transform().parent(), &bunker->transform());
    EXPECT_EQ(jar->transform().localPosition(), Vector3::zero());
}

} // namespace
} // namespace nh::test
