/*
 * Tests that an enabled obstacle cuts the corridor joining two rooms, so that a path across drops
 * from complete to partial, and that disabling, deactivating, moving or removing it gives the way
 * back. One test asks for paths directly after each change; the other sends an agent through and
 * lets the world step. The mesh has to be built first, since the obstacle only cuts what is
 * already there.
 */
#include <gtest/gtest.h>

#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/object/Transform.h"
#include "tests/engine/nav/NavFixture.h"

namespace nh::test {

using NavMeshObstacleTest = NavFixture;

// Uses a new path for each call, so a status from an earlier query can't carry over. The bool
// result is dropped because callers compare only the status.
NavMeshPathStatus Status(Vector3 from, Vector3 to) {
    NavMeshPath path;
    NavMesh::CalculatePath(from, to, NavMesh::AllAreas, path);
    return path.status();
}

TEST_F(NavMeshObstacleTest, ACarvingObstacleBlocksTheCorridorUntilItIsSwitchedOff) {
    Build(TwoRooms(true));
    const Vector3 a{-6, 0, 0}, b{6, 0, 0};
    ASSERT_EQ(Status(a, b), NavMeshPathStatus::PathComplete);

    struct Case {
        NavMeshObstacleShape shape;
    };
    for (Case c : {Case{NavMeshObstacleShape::Box}, Case{NavMeshObstacleShape::Capsule}}) {
        GameObject& go = Make("Blocker");
        go.transform().SetPosition({0, 0.5f, 0});
        auto& obstacle = go.AddComponent<NavMeshObstacle>();
        obstacle.shape = c.shape;
        obstacle.size = {1, 1, 3};
        obstacle.radius = 1.2f;
        obstacle.height = 1;
        // The shape and sizes were set after AddComponent, so the obstacle is toggled to carve
        // with them. The checks that follow run without a Step, so toggling must act at once.
        obstacle.SetEnabled(false);
        obstacle.SetEnabled(true);
        EXPECT_TRUE(obstacle.carved());
        EXPECT_EQ(Status(a, b), NavMeshPathStatus::PathPartial) << int(c.shape);

        obstacle.SetEnabled(false);
        EXPECT_EQ(Status(a, b), NavMeshPathStatus::PathComplete);
        obstacle.SetEnabled(true);
        EXPECT_EQ(Status(a, b), NavMeshPathStatus::PathPartial);
        go.SetActive(false);
        EXPECT_EQ(Status(a, b), NavMeshPathStatus::PathComplete) << "deactivating the object frees the way";
        go.SetActive(true);
        EXPECT_EQ(Status(a, b), NavMeshPathStatus::PathPartial);

        // Moved out of the corridor, it re-carves where it now stands.
        go.transform().SetPosition({5, 0.5f, 2.5f});
        // Unlike toggling, a move is given a frame before the path is checked.
        Step();
        EXPECT_EQ(Status(a, b), NavMeshPathStatus::PathComplete);
        // Removed before the next shape's turn, so that its first checks see only its own
        // obstacle.
        world().DestroyImmediate(go);
        Step();
    }
}

TEST_F(NavMeshObstacleTest, AnAgentWaitsBehindABlockAndGoesOnOnceItIsGone) {
    Build(TwoRooms(true));
    GameObject& walker = Make("Walker");
    walker.transform().SetPosition({-6, 0, 0});
    auto& agent = walker.AddComponent<NavMeshAgent>();
    agent.radius = 0.3f;
    GameObject& go = Make("Blocker");
    go.transform().SetPosition({0, 0.5f, 0});
    auto& obstacle = go.AddComponent<NavMeshObstacle>();
    obstacle.size = {1, 1, 3};
    Step();
    // Accepted although the goal is cut off: the agent follows a partial path and must stop short
    // of x = 0.
    ASSERT_TRUE(agent.SetDestination({6, 0, 0}));
    StepSeconds(5);
    EXPECT_LT(agent.transform().position().x, 0);
    EXPECT_EQ(agent.pathStatus(), NavMeshPathStatus::PathPartial);
    obstacle.SetEnabled(false);
    // The goal is set again, so the test doesn't depend on the agent replanning by itself once the
    // way is open.
    ASSERT_TRUE(agent.SetDestination({6, 0, 0}));
    StepSeconds(6);
    EXPECT_NEAR(Vector3::Distance(agent.transform().position(), {6, 0, 0}), 0, 0.3f);
}

} // namespace nh::test
