/*
 * Exercises the static mesh queries: nearest point, path, raycast, area masks and area costs. Each
 * test that needs ground describes it as a build source, has the fixture build it, then asks
 * questions whose answers follow from the floor's measurements. The settings, area costs and mesh
 * are reached through shared navigation state and not passed to the query, so they must be in
 * place before the call. Tolerances allow for a built mesh that only approximates the source
 * geometry.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/nav/NavFixture.h"

namespace nh::test {

using NavMeshQueryTest = NavFixture;

TEST_F(NavMeshQueryTest, SampleFindsTheNearestPointOnlyWithinTheDistance) {
    NavBuildSource src;
    Floor(src, -5, 5, -5, 5);
    Build(src);
    struct Case {
        Vector3 from;
        float distance;
        bool found;
    };
    // The floor ends at x = 5 and the mesh a little before it, so from x = 8 the gap is just over
    // 3 m: a reach of 2 misses and 4 finds it. A reach of 0 finds nothing, even for a point lying
    // on the floor.
    const Case cases[] = {
        {{0, 1, 0}, 2, true}, {{0, 1, 0}, 0.5f, false}, {{8, 0, 0}, 2, false},
        {{8, 0, 0}, 4, true}, {{1, 0, 1}, 0, false},
    };
    for (const Case& c : cases) {
        NavMeshHit hit;
        EXPECT_EQ(NavMesh::SamplePosition(c.from, hit, c.distance, NavMesh::AllAreas), c.found)
            << c.from.x << " " << c.distance;
        EXPECT_EQ(hit.hit, c.found);
        // Checked for misses too: a caller that ignores the result must still read usable numbers.
        EXPECT_TRUE(std::isfinite(hit.position.x) && std::isfinite(hit.position.y) && std::isfinite(hit.position.z));
        if (c.found) {
            EXPECT_NEAR(hit.position.y, 0, 0.15f);
            EXPECT_LE(hit.distance, c.distance);
            EXPECT_EQ(hit.mask, NavMesh::AreaMask(0));
        } else {
            // A miss hands back the point that was asked about.
            EXPECT_EQ(hit.position, c.from);
        }
    }
}

TEST_F(NavMeshQueryTest, QueriesFindNothingBeforeAMeshIsBuilt) {
    NavMeshHit hit;
    NavMeshPath path;
    EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 0}, hit, 10, NavMesh::AllAreas));
    EXPECT_FALSE(NavMesh::CalculatePath({0, 0, 0}, {1, 0, 0}, NavMesh::AllAreas, path));
    // The failed call must leave the path marked invalid, so that code reading only the status
    // sees the failure as well.
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathInvalid);
}

TEST_F(NavMeshQueryTest, PathStatusIsCompletePartialOrInvalid) {
    Build(TwoRooms(false));
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({-6, 0, 0}, {-3, 0, 2}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete);
    ASSERT_GE(path.corners().size(), 2u);
    EXPECT_NEAR(path.corners().front().x, -6, 0.1f);
    EXPECT_NEAR(path.corners().back().x, -3, 0.1f);
    // The way is straight: 3 m in x and 2 m in z, so the length is sqrt(9 + 4), about 3.61 m.
    EXPECT_NEAR(path.Length(), std::sqrt(9.0f + 4.0f), 0.2f);

    // The other room is unreachable: the path ends at the nearest reachable point.
    ASSERT_TRUE(NavMesh::CalculatePath({-6, 0, 0}, {5, 0, 0}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathPartial);
    // The last corner must still lie in the west room, short of the gap. CalculatePath returns
    // true for such a path, so only the status tells that the goal wasn't reached.
    EXPECT_LT(path.corners().back().x, -1.5f);

    // Off the mesh at either end (a point 1.5 m above the floor counts as off it).
    EXPECT_FALSE(NavMesh::CalculatePath({0, 0, 10}, {-6, 0, 0}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathInvalid);
    // An invalid path also loses the corners left by the successful calls before it on the same
    // object.
    EXPECT_TRUE(path.corners().empty());
    EXPECT_FALSE(NavMesh::CalculatePath({-6, 0, 0}, {-4, 1.5f, 0}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathInvalid);
}

TEST_F(NavMeshQueryTest, ASmallNodePoolEndsALongSearchWithAPartialPath) {
    NavigationSettings s = nav().settings();
    s.build.maxNodes = 16;
    // Applied before Build, so that the mesh and its searches are set up with the small pool.
    nav().ApplySettings(s);
    NavBuildSource src;
    Floor(src, 0, 90, 0, 4); // a long hall of many tiles, so of many polygons
    Build(src);
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({1, 0, 2}, {89, 0, 2}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathPartial);
    // The goal lies 88 m away; a search held to 16 nodes runs out well before it and returns the
    // part it has found.
    EXPECT_LT(path.corners().back().x, 80);
}

TEST_F(NavMeshQueryTest, RaycastStopsAtTheMeshEdge) {
    NavBuildSource src;
    Floor(src, -5, 5, -5, 5);
    Build(src);
    NavMeshHit hit;
    // False means nothing was in the way, and the hit position is then the end of the ray.
    EXPECT_FALSE(NavMesh::Raycast({0, 0, 0}, {3, 0, 0}, hit, NavMesh::AllAreas));
    EXPECT_FALSE(hit.hit);
    EXPECT_NEAR(hit.position.x, 3, 0.01f);
    EXPECT_TRUE(NavMesh::Raycast({0, 0, 0}, {9, 0, 0}, hit, NavMesh::AllAreas));
    EXPECT_TRUE(hit.hit);
    // The mesh is drawn in from the floor's edge by the agent's radius, so the ray stops at 5
    // minus that radius and not at 5.
    EXPECT_NEAR(hit.position.x, 5 - nav().settings().agent.radius, 0.15f);
    // The edge normal points back into the mesh, against the ray.
    EXPECT_NEAR(hit.normal.x, -1, 0.01f);
}

TEST_F(NavMeshQueryTest, VolumesMarkAreasThatMasksAndPathsSee) {
    EXPECT_EQ(NavMesh::GetAreaFromName("Walkable"), 0);
    EXPECT_EQ(NavMesh::GetAreaFromName("Not Walkable"), 1);
    EXPECT_EQ(NavMesh::GetAreaFromName("Jump"), 2);
    const int crawl = NavMesh::GetAreaFromName("Crawl");
    EXPECT_EQ(crawl, 3);
    EXPECT_EQ(NavMesh::GetAreaFromName("Crouch"), 4);
    EXPECT_EQ(NavMesh::GetAreaFromName("Swim"), -1);
    EXPECT_EQ(NavMesh::AreaMask(crawl), 8);
    // 35 modulo 32 is 3, and 1 shifted left by 3 is 8, the same mask as for the crawl area.
    EXPECT_EQ(NavMesh::AreaMask(35), 8); // index modulo 32

    NavBuildSource src;
    Floor(src, -8, 8, -3, 3);
    // The second vector holds half sizes: 2 ± 1 covers x from 1 to 3, and 0 ± 4 reaches past both
    // sides of the floor at z = ±3, so there is no way round the strip.
    src.volumes.push_back({{2, 0, 0}, {1, 1, 4}, 0, crawl}); // a strip under a table, across the room
    src.volumes.push_back({{-5, 0, 0}, {1, 1, 1}, 0, 1});    // a hole
    Build(src);

    NavMeshHit hit;
    ASSERT_TRUE(NavMesh::SamplePosition({2, 0, 0}, hit, 0.5f, NavMesh::AllAreas));
    EXPECT_EQ(hit.mask, NavMesh::AreaMask(crawl));
    EXPECT_TRUE(NavMesh::SamplePosition({2, 0, 0}, hit, 0.5f, NavMesh::AreaMask(crawl)));
    EXPECT_FALSE(NavMesh::SamplePosition({6, 0, 0}, hit, 0.5f, NavMesh::AreaMask(crawl)));
    // The hole runs from x = -6 to -4, so its centre is at least 1 m from any ground, beyond the
    // 0.5 m reach.
    EXPECT_FALSE(NavMesh::SamplePosition({-5, 0, 0}, hit, 0.5f, NavMesh::AllAreas)) << "not walkable ground is cut out";

    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({-2, 0, 0}, {6, 0, 0}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete);
    // AreaAt takes a distance along the path. Starting at x = -2, the distances 0.5, 4 and 7 fall
    // at x = -1.5, 2 and 5: before, on and after the strip.
    EXPECT_EQ(path.AreaAt(0.5f), 0);
    EXPECT_EQ(path.AreaAt(4.0f), crawl) << "the crawl area lies 3 to 5 m ahead";
    EXPECT_EQ(path.AreaAt(7.0f), 0);

    // Without the crawl area the strip cuts the room in two.
    ASSERT_TRUE(NavMesh::CalculatePath({-2, 0, 0}, {6, 0, 0}, NavMesh::AllAreas & ~NavMesh::AreaMask(crawl), path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathPartial);
}

TEST_F(NavMeshQueryTest, AreaCostsSteerPathsAroundDearGround) {
    NavBuildSource src;
    Floor(src, -6, 6, -6, 6);
    // Here z runs from -1 - 5 = -6 to -1 + 5 = 4, while the floor goes on to z = 6, which leaves
    // the gap.
    src.volumes.push_back({{0, 0, -1}, {1, 1, 5}, 0, 2}); // "Jump" strip with a gap at z > 4
    Build(src);
    NavMeshPath path;
    // At cost 50 the straight way weighs about 6 + 2 * 50 = 106, while the detour round z = 4 is
    // only some 12 m long, so the detour wins.
    NavMesh::SetAreaCost(2, 50);
    EXPECT_EQ(NavMesh::GetAreaCost(2), 50);
    ASSERT_TRUE(NavMesh::CalculatePath({-4, 0, 0}, {4, 0, 0}, NavMesh::AllAreas, path));
    for (float d = 0; d < path.Length(); d += 0.25f) EXPECT_NE(path.AreaAt(d), 2) << d;
    NavMesh::SetAreaCost(2, 1);
    ASSERT_TRUE(NavMesh::CalculatePath({-4, 0, 0}, {4, 0, 0}, NavMesh::AllAreas, path));
    // With equal costs the straight line from x = -4 to 4 is the cheapest again, 8 m right across
    // the strip.
    EXPECT_NEAR(path.Length(), 8, 0.3f);
}

} // namespace nh::test
