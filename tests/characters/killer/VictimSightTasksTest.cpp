/*
 * Calls the Check of two killer graph tasks by hand after placing bodies in a small physics world.
 * The sight task lists the captives in view and, once a delay has run, names one as target; the
 * picking task chooses between the player and the captives it is given. Both share one graph
 * context and so one listener, but their lists are not joined: a test fills the inputs itself.
 * Bodies moved by a test need a physics sync before the next Check.
 */
#include <gtest/gtest.h>

#include <memory>

#include "characters/killer/VictimSightTasks.h"
#include "engine/graph/GraphLoader.h"
#include "tests/characters/victims/VictimFixture.h"

namespace nh::test {
namespace {

using GraphTasks::CanSeeVictimSightDetectable;
using GraphTasks::CheckForEasiestTarget;

// The killer at eye height at the origin looking along +z, with a running graph whose events are
// heard; captives stand in front of it on the agent layer, their own bodies their sight points.
class VictimSightTest : public VictimFixture {
protected:
    // The mask takes all three layers: walls to block the view, agents for the captives' own
    // bodies, sight points for extra boxes such as a head.
    VictimSightTest() {
        killer = &Make("Killer");
        killer->transform().SetPosition({0, 1, 0});
        GraphOwner& owner = RunningOwner(*killer);
        owner.AddListener(&heard);
        context.owner = &owner;
        context.agent = killer;
        sight = std::make_unique<CanSeeVictimSightDetectable>();
        sight->SetContext(&context);
        sight->sightLayers.SetLiteral({Bit(WallLayer) | Bit(AgentLayer) | Bit(SightPointLayer)});
        sight->delayToSpot.SetLiteral(0.25f);
        Lit(true);
        easiest = std::make_unique<CheckForEasiestTarget>();
        easiest->SetContext(&context);
    }
    // Curves under which any captive is lit enough, or none is.
    void Lit(bool lit) {
        // Both keys of a curve hold the same value, so the threshold is flat and neither distance
        // nor crouching changes the result.
        const float threshold = lit ? -1.0f : 10.0f;
        sight->SightCurve.SetLiteral({Value(Vector2{0, threshold}), Value(Vector2{1, threshold})});
        sight->SightCurveCrouching.SetLiteral({Value(Vector2{0, threshold}), Value(Vector2{1, threshold})});
    }
    // The creator is made on first use, so a test that never calls Free runs without one. The
    // captive is moved out of its cage to Idle and registered with the creator, and the sync puts
    // its collider in place for the next Check.
    Captive Free(const std::string& name, Vector3 at) {
        if (!creator) MakeCreator();
        Captive c = MakeCaptive(name, at);
        SendState(c, VictimStates::Idle);
        creator->AddActiveVictim(c.bind);
        Physics::SyncTransforms();
        return c;
    }
    size_t Listed() { return sight->allDetectedVictims.value().size(); }

    GameObject* killer = nullptr;
    GraphContext context;
    HeardEvents heard;
    std::unique_ptr<CanSeeVictimSightDetectable> sight;
    std::unique_ptr<CheckForEasiestTarget> easiest;
};

TEST_F(VictimSightTest, WithoutACreatorNothingIsSeenAndNothingWritten) {
    // The list starts with one entry, so a Check that cleared it before finding the creator
    // missing would show up as 0.
    sight->allDetectedVictims.SetLiteral({Value(Ref<GameObject>(killer))});
    EXPECT_FALSE(sight->Check());
    EXPECT_EQ(Listed(), 1u);
}

TEST_F(VictimSightTest, EveryPassingSightPointListsTheCaptiveWithinFifteenMetres) {
    Captive ada = Free("Victim_Ada", {0, 1, 15});
    GameObject& head = Box("HeadPoint", {0.3f, 1.5f, 14.8f}, SightPointLayer, {0.2f, 0.2f, 0.2f});
    ada.sight->SightColliders = {&ada.object->transform(), &head.transform()};
    Physics::SyncTransforms();
    sight->Check();
    EXPECT_EQ(Listed(), 2u) << "seen through both points, at exactly 15 m";
    // From the eye at (0, 1, 0) the body is now 15.2 m away and the head point sqrt(0.09 + 0.25 +
    // 225), about 15.01 m: both just outside.
    ada.object->transform().SetPosition({0, 1, 15.2f});
    head.transform().SetPosition({0.3f, 1.5f, 15.0f});
    Physics::SyncTransforms();
    sight->Check();
    EXPECT_EQ(Listed(), 0u) << "beyond 15 m, whatever maxDistance says";
    ada.object->transform().SetPosition({0, 1, 8});
    Wall({0, 1, 5});
    Physics::SyncTransforms();
    sight->Check();
    EXPECT_EQ(Listed(), 0u) << "behind a wall";
}

TEST_F(VictimSightTest, CagedDeadAndGoneCaptivesAreNeverSeenAndDarkOnesNeither) {
    Captive ada = Free("Victim_Ada", {0, 1, 6});
    for (VictimStates state : {VictimStates::InCage, VictimStates::Dead, VictimStates::Gone}) {
        SendState(ada, state);
        sight->Check();
        EXPECT_EQ(Listed(), 0u) << ToString(state);
    }
    // Same place and same light, only another state: the zeros above came from the states, not
    // from a blocked view.
    SendState(ada, VictimStates::Panic);
    sight->Check();
    EXPECT_EQ(Listed(), 1u);
    Lit(false);
    sight->Check();
    EXPECT_EQ(Listed(), 0u) << "too dark at that distance";
}

TEST_F(VictimSightTest, SpottingTakesDelayToSpotThenNamesTheCaptiveAndCanPanicIt) {
    Captive ada = Free("Victim_Ada", {0, 1, 6});
    sight->MakePanic.SetLiteral(true);
    // Elapsed time at the three Checks is 0.1, 0.2 and 0.3 s, so only the third is past the 0.25 s
    // delay.
    Step(0.1f);
    EXPECT_FALSE(sight->Check());
    Step(0.1f);
    EXPECT_FALSE(sight->Check());
    EXPECT_FALSE(sight->CurrentTarget.value());
    Step(0.1f);
    EXPECT_TRUE(sight->Check());
    EXPECT_EQ(sight->CurrentTarget.value().Get(), ada.object);
    EXPECT_EQ(sight->detectedVictim.value().Get(), ada.object);
    EXPECT_EQ(sight->detectedVictimBody.value().Get(), ada.bind->model.Get());
    EXPECT_EQ(ada.bind->GetCurrentState(), VictimStates::Panic);
    EXPECT_EQ(sight->delayCount(), 0.0f) << "the count starts over";
}

TEST(EasiestTarget, TheNearestWinsWithTiesToThePlayerThenToTheEarlierCaptive) {
    struct Case {
        float player;
        std::vector<float> victims;
        // -1 stands for the player; otherwise an index into victims. With the player at 5 and
        // victims {6, 2, 2}, the first 2 wins, index 1.
        int expected;
    };
    const Case cases[] = {
        {5, {5}, -1}, {5, {}, -1}, {9999, {}, -1}, {5, {3, 3}, 0}, {5, {6, 2, 2}, 1}, {9999, {40}, 0}, {2, {3, 4}, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(GraphTasks::EasiestTargetIndex(c.player, c.victims), c.expected) << c.player;
}

TEST_F(VictimSightTest, TheEasiestTargetChangesOnlyWhenANewOneIsNearest) {
    GameObject& player = Make("Player");
    player.transform().SetPosition({0, 1, 4});
    easiest->Player.SetLiteral(&player.transform());

    // Nothing seen: no one to alert about.
    EXPECT_FALSE(easiest->Check());
    EXPECT_FALSE(easiest->CurrentTarget.value());
    EXPECT_TRUE(heard.names.empty());

    // The player seen with no target yet: an empty target is not the player.
    easiest->PlayerSeen.SetLiteral(true);
    EXPECT_TRUE(easiest->Check());
    EXPECT_EQ(easiest->CurrentTarget.value().Get(), &player);
    EXPECT_FALSE(easiest->Check()) << "already the target";
    EXPECT_EQ(heard.names, std::vector<std::string>{"SightAlert"});

    // The farther captive comes first in the list, so picking index 1 shows that distance decides
    // and not order. The player is still seen at 4 m: the distances are 4, 9 and 3.
    Captive far = Free("Victim_Far", {0, 1, 9});
    Captive near = Free("Victim_Near", {0, 1, 3});
    easiest->allSeenVictims.SetLiteral({Value(Ref<GameObject>(far.object)), Value(Ref<GameObject>(near.object))});
    EXPECT_TRUE(easiest->Check());
    EXPECT_EQ(easiest->CurrentTarget.value().Get(), near.object);
    EXPECT_EQ(easiest->detectedVictim.value().Get(), near.object);
    EXPECT_EQ(easiest->detectedVictimBody.value().Get(), near.bind->model.Get());
    // Check is true only when the target changes; a repeat with the same nearest captive is false
    // and sends no second event.
    EXPECT_FALSE(easiest->Check());
    EXPECT_EQ(heard.names, (std::vector<std::string>{"SightAlert", "VictimFound"}));
}

} // namespace
} // namespace nh::test
