/*
 * Tests links that join separate pieces of mesh, both as path queries see them and as an agent
 * crosses them. Setup builds two rooms with a gap, a link from x = -2.5 to 2.5 and a walker in the
 * west room, so reaching the east room depends on the link. The agent either crosses by itself or,
 * with auto traversal off, is held on the link until CompleteOffMeshLink puts it at the far end.
 * Fields written on a link need it disabled and enabled again, while SetActivated works at once.
 */
#include <gtest/gtest.h>

#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/OffMeshLink.h"
#include "engine/object/Transform.h"
#include "tests/engine/nav/NavFixture.h"

namespace nh::test {

// Two rooms with no floor between them, joined by a link across the gap.
class OffMeshLinkTest : public NavFixture {
protected:
    void SetUp() override {
        Build(TwoRooms(false));
        GameObject& go = Make("Gap");
        // Read back later through the agent's link data, to show that the data leads to this
        // object.
        go.SetTag("NavMeshTeleport");
        GameObject& a = Make("A", &go.transform());
        GameObject& b = Make("B", &go.transform());
        a.transform().SetPosition({-2.5f, 0, 0});
        b.transform().SetPosition({2.5f, 0, 0});
        link = &go.AddComponent<OffMeshLink>();
        link->startTransform = &a.transform();
        link->endTransform = &b.transform();
        // Changes take effect on re-enabling.
        link->SetEnabled(false);
        link->SetEnabled(true);

        GameObject& walker = Make("Walker");
        // Placed on the west room's floor, which Build has already made, before the agent is
        // added.
        walker.transform().SetPosition({-6, 0, 0});
        agent = &walker.AddComponent<NavMeshAgent>();
        agent->radius = 0.3f;
    }
    OffMeshLink* link = nullptr;
    NavMeshAgent* agent = nullptr;
};

TEST_F(OffMeshLinkTest, PathsUseTheLinkAcrossTheGap) {
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({-6, 0, 0}, {6, 0, 0}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete);
    bool jumped = false;
    // Samples the path every 0.2 m; the stretch that runs over the link reports the "Jump" area,
    // which proves that the link was used.
    for (float d = 0; d < path.Length(); d += 0.2f) jumped |= path.AreaAt(d) == NavMesh::GetAreaFromName("Jump");
    EXPECT_TRUE(jumped);
    ASSERT_TRUE(NavMesh::CalculatePath({6, 0, 0}, {-6, 0, 0}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete) << "both ways";

    // Only the way from the start to the end transform, towards +x, stays open after this.
    link->biDirectional = false;
    link->SetEnabled(false);
    link->SetEnabled(true);
    ASSERT_TRUE(NavMesh::CalculatePath({-6, 0, 0}, {6, 0, 0}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete);
    ASSERT_TRUE(NavMesh::CalculatePath({6, 0, 0}, {-6, 0, 0}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathPartial) << "one way only";

    link->SetEnabled(false);
    ASSERT_TRUE(NavMesh::CalculatePath({-6, 0, 0}, {6, 0, 0}, NavMesh::AllAreas, path));
    // With the link disabled the gap can't be crossed, and the path ends in the west room.
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathPartial);
}

TEST_F(OffMeshLinkTest, ABlockedLinkCarriesNoPathUntilItIsOpenedAgain) {
    NavMeshPath path;
    link->SetActivated(false);
    EXPECT_FALSE(link->activated);
    ASSERT_TRUE(NavMesh::CalculatePath({-6, 0, 0}, {6, 0, 0}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathPartial) << "blocked at once";
    // Blocking twice and opening once must leave the link open: the calls set a state and aren't
    // counted.
    link->SetActivated(false);
    link->SetActivated(true);
    ASSERT_TRUE(NavMesh::CalculatePath({-6, 0, 0}, {6, 0, 0}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete) << "open again";

    // Blocked while disabled, it stays out when enabled; opened while disabled, it comes back with it.
    link->SetEnabled(false);
    link->SetActivated(false);
    link->SetEnabled(true);
    ASSERT_TRUE(NavMesh::CalculatePath({-6, 0, 0}, {6, 0, 0}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathPartial);
    link->SetEnabled(false);
    link->SetActivated(true);
    link->SetEnabled(true);
    ASSERT_TRUE(NavMesh::CalculatePath({-6, 0, 0}, {6, 0, 0}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete);
}

TEST_F(OffMeshLinkTest, AnAgentHeldOnALinkThatIsBlockedStaysUntilItCompletesIt) {
    agent->autoTraverseOffMeshLink = false;
    ASSERT_TRUE(agent->SetDestination({6, 0, 0}));
    // The limit of 400 steps keeps a link that is never reached from hanging the test; the
    // assertion after the loop then reports it.
    for (int i = 0; i < 400 && !agent->isOnOffMeshLink(); ++i) Step();
    ASSERT_TRUE(agent->isOnOffMeshLink());
    // Closes the link under an agent already on it. That stops new paths but must not throw the
    // agent off.
    link->SetActivated(false);
    StepFrames(5);
    EXPECT_TRUE(agent->isOnOffMeshLink());
    agent->CompleteOffMeshLink();
    // The crossing can still be finished, and ends at the link's far side although the link is
    // closed.
    EXPECT_NEAR(agent->transform().position().x, 2.5f, 0.2f);
}

TEST_F(OffMeshLinkTest, WithoutAutoTraverseTheAgentIsHeldOnTheLinkUntilItIsCompleted) {
    agent->autoTraverseOffMeshLink = false;
    ASSERT_TRUE(agent->SetDestination({6, 0, 0}));
    for (int i = 0; i < 400 && !agent->isOnOffMeshLink(); ++i) Step();
    ASSERT_TRUE(agent->isOnOffMeshLink());
    const OffMeshLinkData data = agent->currentOffMeshLinkData();
    EXPECT_TRUE(data.valid);
    EXPECT_EQ(data.offMeshLink.Get(), link);
    EXPECT_TRUE(data.offMeshLink->gameObject().CompareTag("NavMeshTeleport"));
    EXPECT_NEAR(data.endPos.x, 2.5f, 0.01f);

    // Compared exactly after two seconds, since a held agent must not drift at all.
    const Vector3 held = agent->transform().position();
    StepSeconds(2);
    EXPECT_TRUE(agent->isOnOffMeshLink());
    EXPECT_EQ(agent->transform().position(), held);

    // A lift carries the held agent: it stays on the link wherever the body goes.
    agent->transform().SetPosition(held + Vector3{1, 0.5f, 0});
    StepFrames(3);
    EXPECT_TRUE(agent->isOnOffMeshLink());
    EXPECT_EQ(agent->transform().position(), held + Vector3(1, 0.5f, 0));

    agent->CompleteOffMeshLink();
    EXPECT_FALSE(agent->isOnOffMeshLink());
    // The agent lands by the link's end at x = 2.5, wherever the lift had taken it.
    EXPECT_NEAR(agent->transform().position().x, 2.5f, 0.2f) << "at the far end in the same frame";
    // No new destination is given: the agent must still know its goal from before the link and
    // walk on to it.
    StepSeconds(3);
    EXPECT_NEAR(Vector3::Distance(agent->transform().position(), {6, 0, 0}), 0, 0.3f);
}

TEST_F(OffMeshLinkTest, ALinkCompletedTheFrameAfterReachingItLeavesTheAgentAtTheFarEnd) {
    // The crowd's own crossing animation of the slot must not carry the re-seated agent back.
    agent->autoTraverseOffMeshLink = false;
    ASSERT_TRUE(agent->SetDestination({6, 0, 0}));
    for (int i = 0; i < 400 && !agent->isOnOffMeshLink(); ++i) Step();
    ASSERT_TRUE(agent->isOnOffMeshLink());
    agent->CompleteOffMeshLink();
    // Each frame is checked and not just the last, as a pull back towards the start might show for
    // one frame only. The bound of 2.2 lies just short of the link's end at 2.5.
    for (int i = 0; i < 5; ++i) {
        Step();
        EXPECT_GT(agent->transform().position().x, 2.2f) << "frame " << i;
    }
}

TEST_F(OffMeshLinkTest, AnAgentSteppingOntoALinkAsItsPathIsPlannedStillKnowsTheLink) {
    agent->autoTraverseOffMeshLink = false;
    agent->transform().SetPosition({-2.3f, 0, 0}); // at the link's start already
    // Lets the agent settle at its new place before it plans. It stands 0.2 m from the link's
    // start, so it can be on the link almost as soon as the path exists.
    StepFrames(2);
    ASSERT_TRUE(agent->SetDestination({6, 0, 0}));
    for (int i = 0; i < 50 && !agent->isOnOffMeshLink(); ++i) Step();
    ASSERT_TRUE(agent->isOnOffMeshLink());
    const OffMeshLinkData data = agent->currentOffMeshLinkData();
    // The data must name the link even though there was hardly any walk towards it.
    EXPECT_EQ(data.offMeshLink.Get(), link);
    EXPECT_NEAR(data.endPos.x, 2.5f, 0.01f);
}

TEST_F(OffMeshLinkTest, ALinkStraightDownAHoleHoldsTheAgentLikeAnyOther) {
    // A floor above the west room's east half, with a hole dropping into the room below.
    NavBuildSource src = TwoRooms(false);
    // Centred at y = 2.75 and 0.5 high, the box has its top at y = 3, and it spans x from -6 to
    // -2.
    src.AddBox({-4, 2.75f, 0}, {4, 0.5f, 6});
    Build(src);
    GameObject& hole = Make("Hole");
    // The link's start and end share x and z and differ only in height, so it has no horizontal
    // direction at all. No hole is cut in the geometry; the link alone leads down.
    hole.transform().SetPosition({-4, 3, 1.5f});
    GameObject& below = Make("Below", &hole.transform());
    below.transform().SetPosition({-4, 0, 1.5f});
    OffMeshLink& drop = hole.AddComponent<OffMeshLink>();
    // No start transform is set; the link then begins at its own object, as the agent being held
    // at y = 3 confirms.
    drop.endTransform = &below.transform();
    drop.biDirectional = false;
    drop.SetEnabled(false);
    drop.SetEnabled(true);
    GameObject& walker = Make("Upstairs");
    walker.transform().SetPosition({-4, 3, -2});
    NavMeshAgent& up = walker.AddComponent<NavMeshAgent>();
    up.radius = 0.3f;
    up.autoTraverseOffMeshLink = false;
    Step();
    // The goal is on the lower floor, outside the box above, so the way there leads through the
    // drop.
    ASSERT_TRUE(up.SetDestination({-7, 0, -2}));
    for (int i = 0; i < 300 && !up.isOnOffMeshLink(); ++i) Step();
    ASSERT_TRUE(up.isOnOffMeshLink());
    // Tells this link from the one made in SetUp, which is still in the world.
    EXPECT_EQ(up.currentOffMeshLinkData().offMeshLink.Get(), &drop);
    EXPECT_NEAR(up.transform().position().y, 3, 0.2f) << "held at the top";
    up.updatePosition = false; // walked by something else, as the characters are
    up.CompleteOffMeshLink();
    EXPECT_NEAR(up.transform().position().y, 0, 0.2f) << "placed at the bottom all the same";
    // Given back to the agent, which has to move the body itself for the rest of the way.
    up.updatePosition = true;
    StepSeconds(3);
    EXPECT_NEAR(Vector3::Distance(up.transform().position(), {-7, 0, -2}), 0, 0.3f);
}

TEST_F(OffMeshLinkTest, AutoTraverseCrossesTheLinkByItself) {
    ASSERT_TRUE(agent->SetDestination({6, 0, 0}));
    // Remembers whether the agent was on the link in any frame, because by the end of the loop it
    // has left it again.
    bool sawLink = false;
    for (int i = 0; i < 400; ++i) {
        Step();
        sawLink |= agent->isOnOffMeshLink();
    }
    EXPECT_TRUE(sawLink);
    EXPECT_FALSE(agent->isOnOffMeshLink());
    EXPECT_NEAR(Vector3::Distance(agent->transform().position(), {6, 0, 0}), 0, 0.3f);
}

} // namespace nh::test
