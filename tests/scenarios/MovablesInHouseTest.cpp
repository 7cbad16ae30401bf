/*
 * Loads the house and drives it with simulated mouse, keys and frames to check how its doors and
 * furniture move. EnterHouse has to run first in each test, as it loads the scene and fills the
 * pointers the tests use. Two tests aim the player at a movable, hold the mouse button while the
 * view or the player moves, then let go and check where the movable ended up. The third leaves the
 * player idle and samples a door on each frame while a walker pushes through it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/hub/Message.h"
#include "engine/audio/AudioSource.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Rigidbody.h"
#include "interactables/DragRigidbody.h"
#include "interactables/MoveInteractable.h"
#include "player/InteractionSystem.h"
#include "tests/scenarios/HouseScenario.h"
#include "world/PhysicsAudioMoving.h"

namespace {

using OrsolinClone::DragRigidbody;
using OrsolinClone::MoveInteractable;

// Keeps the radius of each noise in the order heard, so a test can check the first and compare
// counts later. The vector argument is ignored.
struct HeardNoises {
    std::vector<float> radii;
    void Heard(const nh::Vector3&, const float& radius) { radii.push_back(radius); }
};

// The store room west of the bedroom: its heavy door in the bedroom's west doorway, a wardrobe, and a closet
// whose door a test walker pushes open on its way.
class MovablesInHouseTest : public nh::test::HouseScenario {
protected:
    // Fills fields instead of returning the objects, because the ASSERT macros only work in a
    // function returning void. The scene must be loaded before the lookups by name can find
    // anything.
    void EnterHouse() {
        LoadHouse();
        player = nh::GameObject::Find("Player");
        ASSERT_NE(player, nullptr);
        look = player->GetComponent<OrsolinClone::InteractionSystem>();
        drag = player->GetComponent<DragRigidbody>();
        nh::GameObject* door = nh::GameObject::Find("HeavyDoor");
        ASSERT_TRUE(look && drag && door);
        heavyDoor = door->GetComponent<MoveInteractable>();
        ASSERT_NE(heavyDoor, nullptr);
    }
    // The door's swing from closed, degrees.
    static float Swing(const nh::Transform& door) { return std::fabs(nh::Mathf::DeltaAngle(0, door.eulerAngles().y)); }

    nh::GameObject* player = nullptr;
    OrsolinClone::InteractionSystem* look = nullptr;
    DragRigidbody* drag = nullptr;
    MoveInteractable* heavyDoor = nullptr;
};

TEST_F(MovablesInHouseTest, TheHeavyDoorIsDraggedOpenWithTheMouseAndStaysOpenWhenLetGo) {
    EnterHouse();
    // In the bedroom, facing the heavy door in its west doorway.
    player->transform().SetPositionAndRotation({-1.2f, 0, 6}, nh::Quaternion::Euler(0, -90, 0));
    Play(1.0f);
    ASSERT_EQ(look->currentlyLookingAt.Get(), heavyDoor);
    EXPECT_EQ(look->interactionText(), "HEAVY DOOR");
    EXPECT_TRUE(drag->enabled());

    keys().MouseButton(0, true);
    PlayFrames(2);
    ASSERT_TRUE(drag->holding());
    EXPECT_EQ(look->interactionText(), "OPENING");
    // Ten frames at 2 degrees make 20 degrees of mouse turn. The button stays down for the two
    // seconds that follow, so the door has time to catch up before its swing is read.
    for (int i = 0; i < 10; ++i) {
        keys().MouseMotion({-10, 0}); // 2 degrees a frame towards the hinge side
        PlayFrames(1);
    }
    Play(2.0f);
    // Swing folds the yaw into 0 to 180, so a yaw of 270 reads as 90 and the limits below hold
    // whichever way the door turns.
    const float held = Swing(heavyDoor->transform());
    EXPECT_GT(held, 30.0f) << "pulled open into the bedroom";
    EXPECT_LT(held, 120.0f);

    keys().MouseButton(0, false);
    PlayFrames(2);
    EXPECT_FALSE(drag->holding());
    EXPECT_FALSE(drag->dragging);
    EXPECT_EQ(heavyDoor->GetComponent<nh::Rigidbody>()->drag(), 3.0f);
    Play(1.5f);
    // The limit is lower than the 30 degrees required while held, which lets the door settle back
    // a little but not fall shut.
    EXPECT_GT(Swing(heavyDoor->transform()), 20.0f) << "the door stays open";
    EXPECT_EQ(log.Count(nh::LogLevel::Error), 0);
}

TEST_F(MovablesInHouseTest, AWardrobeDraggedOverTheFloorAlertsUntilTheFirstReleaseAndThenOnlyScrapes) {
    EnterHouse();
    HeardNoises noises;
    Message::Detectable::NoiseMadeEvent.Add(&noises, &HeardNoises::Heard);
    nh::GameObject* wardrobe = nh::GameObject::Find("Wardrobe");
    ASSERT_NE(wardrobe, nullptr);
    auto* scrape = wardrobe->GetComponent<PhysicsAudioMoving>();
    // In the store room, facing the wardrobe against its south wall.
    player->transform().SetPositionAndRotation({-8.2f, 0, 5.3f}, nh::Quaternion::Euler(0, 180, 0));
    Play(1.0f);
    ASSERT_EQ(look->currentlyLookingAt.Get(), wardrobe->GetComponent<MoveInteractable>());
    const float startZ = wardrobe->transform().position().z;

    keys().MouseButton(0, true);
    PlayFrames(2);
    keys().KeyDown("S"); // backs away, pulling it along
    Play(1.0f);
    keys().KeyUp("S");
    keys().MouseButton(0, false);
    Play(0.5f);
    EXPECT_GT(wardrobe->transform().position().z, startZ + 0.3f) << "dragged along after the player";
    ASSERT_FALSE(noises.radii.empty()) << "the scrape over the floor is heard";
    EXPECT_EQ(noises.radii.front(), 4.0f);
    // As the game has it, the first release silences every movable's scrape for the rest of the scene.
    EXPECT_FALSE(scrape->SendAlertNoise);
    // The heavy door is not dragged in this test, so its cleared flag shows that releasing the
    // wardrobe reached other movables too.
    EXPECT_FALSE(heavyDoor->GetComponent<PhysicsAudioMoving>()->SendAlertNoise);

    // Counted after the first release, so an equal count at the end proves the second drag raised
    // no noise event.
    const size_t heard = noises.radii.size();
    const float startX = wardrobe->transform().position().x;
    // Only the position changes, so the player still faces south, now 1.5 units north of wherever
    // the wardrobe stopped.
    player->transform().SetPosition({-8.2f, 0, wardrobe->transform().position().z + 1.5f});
    Play(0.5f);
    ASSERT_EQ(look->currentlyLookingAt.Get(), wardrobe->GetComponent<MoveInteractable>());
    keys().MouseButton(0, true);
    PlayFrames(2);
    // Facing south, a turn to the left points towards positive x, which is why the wardrobe's x is
    // expected to grow.
    for (int i = 0; i < 15; ++i) {
        keys().MouseMotion({-10, 0}); // a second drag, sideways along the wall
        PlayFrames(1);
    }
    Play(1.5f);
    keys().MouseButton(0, false);
    PlayFrames(2);
    EXPECT_GT(wardrobe->transform().position().x, startX + 0.2f) << "a second drag after the release";
    EXPECT_EQ(noises.radii.size(), heard) << "scrapes, but no more alerts";
    // The event was given the address of a local, so it must be removed before that local goes out
    // of scope.
    Message::Detectable::NoiseMadeEvent.Remove(&noises, &HeardNoises::Heard);
    EXPECT_EQ(log.Count(nh::LogLevel::Error), 0);
}

TEST_F(MovablesInHouseTest, TheTestWalkerPushesTheClosetDoorOpenAndWalksThrough) {
    EnterHouse();
    nh::GameObject* walker = nh::GameObject::Find("TestWalker");
    nh::GameObject* closetDoor = nh::GameObject::Find("ClosetDoor");
    ASSERT_TRUE(walker && closetDoor);
    // Its path runs from the store room through the closet door to the closet's far end and back.
    float widest = 0;
    // Ends when the walker passes z 7.7 or after 240 frames, so a stuck walker fails the check
    // below instead of hanging the test. The widest swing is kept per frame because the door
    // closes again behind the walker.
    for (int i = 0; i < 30 * 8 && walker->transform().position().z < 7.7f; ++i) {
        PlayFrames(1);
        widest = std::max(widest, Swing(closetDoor->transform()));
    }
    EXPECT_GT(walker->transform().position().z, 7.7f) << "reached the far end of the closet";
    EXPECT_GT(widest, 30.0f) << "the door was pushed open ahead of the walker";
    EXPECT_TRUE(closetDoor->GetComponent<MoveInteractable>()->CanMove());
    // Starts at the largest value Swing can give. If no frame is sampled beyond z 7.0 it stays 180
    // and the check for under 15 fails.
    float narrowest = 180;
    for (int i = 0; i < 30 * 8 && walker->transform().position().z > 5.0f; ++i) {
        PlayFrames(1);
        // Samples only while the walker is well inside the closet, since nearer the door it would
        // be pushing it open again.
        if (walker->transform().position().z > 7.0f) narrowest = std::min(narrowest, Swing(closetDoor->transform()));
    }
    EXPECT_LT(narrowest, 15.0f) << "the door's spring swung it shut behind the walker";
    EXPECT_LT(walker->transform().position().z, 5.0f) << "and pushed through it again on the way back";
    EXPECT_EQ(log.Count(nh::LogLevel::Error), 0);
}

} // namespace
