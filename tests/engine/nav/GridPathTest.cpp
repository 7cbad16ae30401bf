/*
 * Tests grid navigation from the bare search up to a walking object. The first test runs the
 * search on maps drawn as text; the others place wall colliders in a world, scan them into
 * walkable and blocked cells, and ask for paths or let a follower walk one. Order matters in the
 * world tests: walls are placed or hidden first, then a scan is made, and then paths are expected
 * to reflect the change.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/nav/GridAgents.h"
#include "engine/nav/GridGraph.h"
#include "engine/object/Transform.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsTypes.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {

// Rows from the top as drawn: '#' wall, '.' floor.
GridCells Cells(const std::vector<std::string>& rows) {
    // The width comes from the first row, so there must be at least one row and the rows must be
    // equally long.
    GridCells cells;
    cells.depth = int(rows.size());
    cells.width = int(rows.front().size());
    cells.walkable.resize(size_t(cells.width * cells.depth));
    // Cell y grows upwards while the text is written from the top, so the rows are read in
    // reverse: with three rows, y = 0 reads rows[2].
    for (int y = 0; y < cells.depth; ++y)
        for (int x = 0; x < cells.width; ++x)
            cells.walkable[size_t(y * cells.width + x)] = rows[size_t(cells.depth - 1 - y)][size_t(x)] == '.';
    return cells;
}

TEST(GridPath, PathsGoAroundWallsNeverCutCornersAndEndNearestAnUnreachableGoal) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        GridCell start, goal;
        size_t length; // cells, both ends included
        GridCell last;
    };
    // The lengths carry the corner rule. In the second case the path is (0,2), (1,1), (1,0),
    // (2,0), (3,0), (4,1), (4,2), seven cells; slipping diagonally past the wall's end at (2,1)
    // would make it five. In the last case three cells mean that the start moved to another cell
    // of column 0, since starting from (1,1) would need two.
    const std::vector<Case> cases = {
        {"open floor goes diagonally", {".....", ".....", "....."}, {0, 0}, {2, 2}, 3, {2, 2}},
        {"a wall is walked around", {"..#..", "..#..", "....."}, {0, 2}, {4, 2}, 7, {4, 2}},
        {"a diagonal gap between walls is shut", {".#", "#."}, {0, 1}, {1, 0}, 1, {0, 1}},
        {"an unreachable goal ends beside it", {"..#.", "..#.", "..#."}, {0, 1}, {3, 1}, 2, {1, 1}},
        {"a goal in a wall moves to its nearest floor", {"...", ".##", "..."}, {0, 0}, {2, 1}, 3, {2, 0}},
        {"a start in a wall moves to its nearest floor", {"...", "#..", "..."}, {0, 1}, {2, 1}, 3, {2, 1}},
    };
    for (const Case& c : cases) {
        const std::vector<GridCell> path = FindGridPath(Cells(c.rows), c.start, c.goal);
        // Stops the test on a wrong length, because back() below needs a path that is not empty.
        ASSERT_EQ(path.size(), c.length) << c.what;
        EXPECT_EQ(path.back(), c.last) << c.what;
        for (size_t i = 1; i < path.size(); ++i) {
            EXPECT_LE(std::abs(path[i].x - path[i - 1].x), 1) << c.what;
            EXPECT_LE(std::abs(path[i].y - path[i - 1].y), 1) << c.what;
            EXPECT_TRUE(Cells(c.rows).Walkable(path[i].x, path[i].y)) << c.what;
        }
    }
    // With no floor anywhere there is no cell to move the start or goal to, so the path is empty.
    EXPECT_TRUE(FindGridPath(Cells({"##", "##"}), {0, 0}, {1, 1}).empty());
    // With the last argument false the path takes no diagonals: four straight steps, five cells,
    // where the same corners took three above.
    EXPECT_EQ(FindGridPath(Cells({"...", "...", "..."}), {0, 0}, {2, 2}, false).size(), 5u);
}

class GridGraphTest : public WorldFixture {
protected:
    void SetUp() override {
        // A layer's number is its place in this list, so "Walls" is layer 3, the default that
        // Wall() uses, and "Default" is layer 0.
        LayerMask::SetNames({"Default", "", "", "Walls"});
        GameObject& go = Make("Grid");
        graph = &go.AddComponent<GridGraph>();
        graph->width = 6;
        graph->depth = 3;
        graph->nodeSize = 1;
        graph->center = {3, 1.5f}; // cell (x, y) spans [x, x+1) x [y, y+1)
        graph->obstacleLayers = {"Walls"};
        // The tests call Scan() themselves, once their walls are in place.
        graph->scanOnStart = false;
    }
    GameObject& Wall(Vector2 at, Vector2 size, int layer = 3) {
        GameObject& go = Make("Wall");
        go.SetLayer(layer);
        go.transform().SetPosition({at.x, at.y, 0});
        go.AddComponent<BoxCollider2D>().SetSize(size);
        return go;
    }
    GridGraph* graph = nullptr;
};

TEST_F(GridGraphTest, AScanMarksCellsUnderShownWallsOfTheObstacleLayersAndARescanSeesChanges) {
    // Covers x from 2.25 to 2.75 over the full depth, so column 2 is blocked from edge to edge and
    // its neighbours stay clear.
    GameObject& wall = Wall({2.5f, 1.5f}, {0.5f, 3});
    Wall({4.5f, 0.5f}, {0.5f, 0.5f}, 0); // not an obstacle layer
    Step();
    GridPathfinding::Of(world()).Scan();
    for (int y = 0; y < 3; ++y) {
        EXPECT_FALSE(graph->cells().Walkable(2, y)) << y;
        EXPECT_TRUE(graph->cells().Walkable(1, y)) << y;
    }
    EXPECT_TRUE(graph->cells().Walkable(4, 0));
    EXPECT_EQ(graph->FindPath({0.5f, 0.5f}, {5.5f, 0.5f}).size(), 2u); // stops short of the wall
    wall.SetActive(false);
    // Read before the rescan, so the comparison shows that this very call was counted.
    const uint64_t scans = GridPathfinding::Of(world()).scanCount();
    GridPathfinding::Of(world()).Scan();
    EXPECT_GT(GridPathfinding::Of(world()).scanCount(), scans);
    EXPECT_TRUE(graph->cells().Walkable(2, 1));
    const std::vector<Vector2> path = graph->FindPath({0.2f, 0.5f}, {5.7f, 0.5f});
    // One point for each cell from x = 0 to x = 5, now that column 2 is open.
    ASSERT_EQ(path.size(), 6u);
    EXPECT_EQ(path.front().x, 0.2f); // the ends are the points asked for
    EXPECT_EQ(path.back().x, 5.7f);
}

TEST_F(GridGraphTest, AFollowerWalksThePathAtItsSpeedTowardsTheSettersTargetAndRepathsAfterARescan) {
    GameObject& target = Make("Target");
    target.transform().SetPosition({5.5f, 0.5f, 0});
    GameObject& walker = Make("Walker");
    // The depth of 7 is there to be kept: the follower may change x and y but must leave z alone.
    walker.transform().SetPosition({0.5f, 0.5f, 7});
    walker.AddComponent<GridSeeker>();
    walker.AddComponent<GridDestinationSetter>().target = &target.transform();
    auto& follower = walker.AddComponent<GridPathFollower>();
    follower.speed = 2;
    GridPathfinding::Of(world()).Scan();
    // Five steps of 0.1 s at speed 2 make 1 unit, from x = 0.5 to 1.5.
    StepFrames(5, 0.1f); // 1 unit along the open floor
    EXPECT_NEAR(walker.transform().position().x, 1.5f, 1e-4f);
    EXPECT_EQ(walker.transform().position().z, 7.0f);
    EXPECT_NEAR(follower.velocity().x, 2.0f, 1e-4f);
    EXPECT_NEAR(follower.velocity().y, 0.0f, 1e-4f);
    // A wall across the row but for the top cell: after the rescan the walker goes round it.
    Wall({3.5f, 1.0f}, {0.5f, 2});
    GridPathfinding::Of(world()).Scan();
    // Taken after the rescan and before the step, so a higher count afterwards means the walker
    // planned again in that one step.
    const int paths = walker.GetComponent<GridSeeker>()->pathCount();
    Step(0.1f);
    EXPECT_GT(walker.GetComponent<GridSeeker>()->pathCount(), paths);
    // Six seconds at speed 2 allow 12 units, more than the detour over the top cell needs. The
    // cell under the walker is checked after every step, so cutting through the new wall would
    // show up even if the walker arrived.
    for (int i = 0; i < 60; ++i) {
        Step(0.1f);
        EXPECT_TRUE(graph->cells().Walkable(graph->CellAt(ToVector2(walker.transform().position())).x,
                                            graph->CellAt(ToVector2(walker.transform().position())).y));
    }
    EXPECT_NEAR(walker.transform().position().x, 5.5f, 1e-3f);
    EXPECT_NEAR(walker.transform().position().y, 0.5f, 1e-3f);
    EXPECT_TRUE(follower.reachedEndOfPath());
    EXPECT_EQ(follower.velocity(), Vector2::zero());
    // The target is now 5 units away, so a walker that stays put is held by its zero speed and not
    // by having arrived.
    follower.speed = 0;
    target.transform().SetPosition({0.5f, 0.5f, 0});
    Step(0.1f);
    EXPECT_NEAR(walker.transform().position().x, 5.5f, 1e-3f);
}

} // namespace nh::test
