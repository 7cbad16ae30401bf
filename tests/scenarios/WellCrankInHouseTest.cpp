#include <gtest/gtest.h>

#include "engine/graph/GraphOwner.h"
#include "interactables/StateInteractable.h"
#include "player/InteractionSystem.h"
#include "tests/scenarios/HouseScenario.h"

namespace nh::test {
namespace {

// The well crank on the stairwell landing: every E on it gives the crank a turn that runs down within a
// second, the rope into the pit winds up while it turns, and the bucket comes up once the rope is wound.
class WellCrankInHouseTest : public HouseScenario {
protected:
    void WalkUpToTheCrank() {
        LoadHouseInEnglish();
        Play(0.5f);
        player = GameObject::Find("Player");
        crank = GameObject::Find("WellCrank");
        rope = GameObject::Find("WellRope");
        ASSERT_TRUE(player && crank && rope);
        body = player->GetComponent<OrsolinClone::FirstPersonController>();
        look = player->GetComponent<OrsolinClone::InteractionSystem>();
        graph = crank->GetComponent<GraphOwner>();
        ASSERT_TRUE(body && look && graph);
        StandFacing(*player, *body, crank->transform().position(), {-3.2f, 0, -0.5f}, 0.9f);
        ASSERT_EQ(look->currentlyLookingAt.Get(), crank->GetComponent<OrsolinClone::Interactable>());
        EXPECT_EQ(look->interactionText(), "TURN THE CRANK");
    }
    // Presses E on the crank once every `frames` frames for `seconds`.
    void Turn(int frames, float seconds) {
        for (float t = 0; t < seconds && graph->currentStateName() == "Winding"; t += frames * Frame) {
            keys().KeyDown("E");
            PlayFrames(1);
            keys().KeyUp("E");
            PlayFrames(frames - 1);
        }
    }

    GameObject* player = nullptr;
    GameObject* crank = nullptr;
    GameObject* rope = nullptr;
    OrsolinClone::FirstPersonController* body = nullptr;
    OrsolinClone::InteractionSystem* look = nullptr;
    GraphOwner* graph = nullptr;
};

TEST_F(WellCrankInHouseTest, KeptTurningTheCrankWindsTheRopeAndBringsTheBucketUp) {
    WalkUpToTheCrank();
    const Quaternion rest = crank->transform().localRotation();
    Turn(8, 2.0f);
    EXPECT_NE(crank->transform().localRotation(), rest) << "the handle turns";
    EXPECT_EQ(graph->currentStateName(), "Winding");
    EXPECT_FALSE(GameObject::Find("WellBucketRaised"));
    Turn(8, 12.0f);
    EXPECT_EQ(graph->currentStateName(), "Raised");
    EXPECT_LE(rope->transform().localScale().y, 0.03f);
    EXPECT_TRUE(GameObject::Find("WellBucketRaised"));
    EXPECT_FALSE(GameObject::Find("WellBucket"));
    Play(0.3f);
    EXPECT_EQ(look->interactionText(), "") << "a wound crank offers nothing more";
}

TEST_F(WellCrankInHouseTest, LeftAloneTheCrankStopsAndTheRopeStaysDown) {
    WalkUpToTheCrank();
    Turn(8, 1.0f);
    Play(2.1f); // a turn of 30 a second, the most it holds, runs down in two seconds
    const Quaternion stopped = crank->transform().localRotation();
    Play(3.0f);
    EXPECT_EQ(crank->transform().localRotation(), stopped);
    EXPECT_EQ(rope->transform().localScale().y, 1.0f);
    EXPECT_EQ(graph->currentStateName(), "Winding");
}

} // namespace
} // namespace nh::test
