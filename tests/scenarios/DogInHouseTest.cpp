/*
 * Plays out the dog's behaviour in the house by moving the player, throwing a bottle and working
 * the winch, then reading the state names and blackboard flags of the graphs. The dog goes from
 * Chained to Bark and back while it is held, and from Patrol to Chase once the winch has let it
 * go. EnterHouse must run first in each test, because it fills the pointers that the helpers use.
 * Waiting is done by polling the dog's graph, with a time limit.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/graph/GraphOwner.h"
#include "interactables/StateInteractable.h"
#include "interactables/ThrowableItem.h"
#include "player/InteractionSystem.h"
#include "player/Inventory.h"
#include "tests/scenarios/HouseScenario.h"

namespace nh::test {
namespace {

// The dog chained in the kennel west of the store room, the winch that frees it on the store room's side of
// the doorway, and a bottle on the store room floor.
class DogInHouseTest : public HouseScenario {
protected:
    // Returns void because gtest's ASSERT macros need that, so what it finds is left in the
    // fields. It ends by requiring "Chained", the state from which each test starts.
    void EnterHouse() {
        LoadHouseInEnglish();
        Play(0.5f);
        player = GameObject::Find("Player");
        ASSERT_NE(player, nullptr);
        body = player->GetComponent<OrsolinClone::FirstPersonController>();
        look = player->GetComponent<OrsolinClone::InteractionSystem>();
        inventory = player->GetComponent<OrsolinClone::Inventory>();
        GameObject* found = GameObject::Find("Dog");
        ASSERT_NE(found, nullptr);
        dog = found;
        dogGraph = dog->GetComponent<GraphOwner>();
        ASSERT_NE(dogGraph, nullptr);
        ASSERT_EQ(dogGraph->currentStateName(), "Chained");
    }
    // Plays until the dog's graph enters `state`, at most `seconds`; true when it did.
    bool PlayUntilDog(const std::string& state, float seconds) {
        // The state is checked before each frame, so one already entered returns at once, and
        // again after the loop to catch one entered on the last frame. A state entered and left
        // within a single frame goes unseen.
        for (float t = 0; t < seconds; t += Frame) {
            if (dogGraph->currentStateName() == state) return true;
            PlayFrames(1);
        }
        return dogGraph->currentStateName() == state;
    }
    void TakeBottle() {
        auto* bottle = GameObject::Find("GlassBottle")->GetComponent<OrsolinClone::ThrowableItem>();
        ASSERT_NE(bottle, nullptr);
        // Picks the bottle up by calling it directly, with no need to walk to it or look at it.
        // The 0.7 seconds give it time to reach the inventory, which is checked next.
        bottle->Interact();
        Play(0.7f);
        ASSERT_EQ(inventory->EquippedItem.Get(), bottle);
    }
    float DogToPlayer() const { return Vector3::Distance(dog->transform().position(), player->transform().position()); }

    GameObject* player = nullptr;
    OrsolinClone::FirstPersonController* body = nullptr;
    OrsolinClone::InteractionSystem* look = nullptr;
    OrsolinClone::Inventory* inventory = nullptr;
    GameObject* dog = nullptr;
    GraphOwner* dogGraph = nullptr;
};

TEST_F(DogInHouseTest, TheChainedDogHearsAThrownBottleLandNearThePlayerAndBarks) {
    EnterHouse();
    TakeBottle();
    StandFacing(*player, *body, {-8.0f, 0.3f, 6.0f}, {-6.5f, 0, 6.0f}, 1.5f); // towards the kennel doorway
    Play(1.5f);
    EXPECT_EQ(dogGraph->currentStateName(), "Chained") << "nothing heard yet";
    // With the bottle in hand the interact key throws it, and the equipped slot is empty straight
    // afterwards.
    Press("E");
    EXPECT_EQ(inventory->EquippedItem.Get(), nullptr) << "thrown";
    ASSERT_TRUE(PlayUntilDog("Bark", 3.0f));
    EXPECT_TRUE(dogGraph->activeBlackboard()->Get<bool>("isBarking"));
    EXPECT_TRUE(PlayUntilDog("Chained", 3.0f)) << "back on the chain, listening again";
    EXPECT_FALSE(dogGraph->activeBlackboard()->Get<bool>("isFree"));
    // The two limits belong together: the dog ends between 4 and 6.5 from the player, near but not
    // drawn any closer by the noise.
    EXPECT_LT(DogToPlayer(), 6.5f);
    EXPECT_GT(DogToPlayer(), 4.0f) << "a chained dog stays where it is";

    Play(2.0f); // past the wind-down
    TakeBottle();
    StandFacing(*player, *body, {-8.0f, 0.3f, 6.0f}, {-6.5f, 0, 6.0f}, 1.5f);
    Press("E");
    EXPECT_TRUE(PlayUntilDog("Bark", 3.0f)) << "it hears the second throw too, having left and re-entered its chain";
}

TEST_F(DogInHouseTest, TheWinchFreesTheDogWhichHearsTheBottleAndRunsThePlayerDown) {
    EnterHouse();
    GameObject* winch = GameObject::Find("ChainWinch");
    ASSERT_NE(winch, nullptr);
    // Stands 1.2 from the winch and stays there, since the chain only unwinds with the player
    // close by. The next check makes sure that the view really rests on the winch before the key
    // is pressed.
    StandFacing(*player, *body, winch->transform().position(), {-7.5f, 0, 4.6f}, 1.2f);
    ASSERT_EQ(look->currentlyLookingAt.Get(), winch->GetComponent<OrsolinClone::StateInteractable>());
    EXPECT_EQ(look->interactionText(), "RELEASE THE DOG'S CHAIN");
    Press("E");
    ASSERT_TRUE(PlayUntilDog("Patrol", 3.0f)) << "the winch unwound while the player stood by it";
    EXPECT_TRUE(dogGraph->activeBlackboard()->Get<bool>("isFree"));
    EXPECT_FALSE(GameObject::Find("DogChain")) << "the chain is gone";

    TakeBottle();
    // The dog is on patrol by now, so its position is read at this moment and not taken from its
    // kennel.
    StandFacing(*player, *body, dog->transform().position(), {-7.0f, 0, 6.0f}, 4.0f);
    Press("E");
    ASSERT_TRUE(PlayUntilDog("Chase", 3.0f)) << "heard near the player, and in sight";
    Play(3.0f);
    EXPECT_LT(DogToPlayer(), 1.6f) << "it ran up to the player";
}

TEST_F(DogInHouseTest, TheWinchStopsUnwindingWhenThePlayerWalksAwayAndGoesOnWhenTheyComeBack) {
    EnterHouse();
    GameObject* winch = GameObject::Find("ChainWinch");
    ASSERT_NE(winch, nullptr);
    GraphOwner* winchGraph = winch->GetComponent<GraphOwner>();
    // In manual mode the graph does not advance by itself each frame, which is what allows the
    // winch to stand still halfway.
    EXPECT_EQ(winchGraph->updateMode, UpdateMode::Manual);
    StandFacing(*player, *body, winch->transform().position(), {-7.5f, 0, 4.6f}, 1.2f);
    Press("E");
    EXPECT_EQ(winchGraph->currentStateName(), "Unwinding");
    player->transform().SetPosition({-4.5f, 0, 4.6f}); // 4 m off, before it has unwound
    Play(3.0f);
    EXPECT_EQ(winchGraph->currentStateName(), "Unwinding") << "frozen while nobody stands by";
    // Three seconds were enough to free the dog in the test above; here the same time passes with
    // the player away and must change nothing.
    EXPECT_FALSE(dogGraph->activeBlackboard()->Get<bool>("isFree"));
    ASSERT_TRUE(GameObject::Find("DogChain"));

    StandFacing(*player, *body, winch->transform().position(), {-7.5f, 0, 4.6f}, 1.2f);
    // The prompt no longer offers to release the chain, although the winch is still unwinding and
    // the dog still held. The second press must carry the work on to "Released".
    EXPECT_EQ(look->interactionText(), "THE CHAIN IS LOOSE");
    Press("E");
    ASSERT_TRUE(PlayUntilDog("Patrol", 2.0f));
    EXPECT_EQ(winchGraph->currentStateName(), "Released");
}

} // namespace
} // namespace nh::test
