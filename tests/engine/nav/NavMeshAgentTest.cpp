/*
 * Exercises navigation agents walking on small meshes: planning, following, stopping, warping,
 * re-seating and avoiding each other. A test builds its mesh first, then creates agents, since an
 * agent takes its place on the mesh when it is enabled. SetDestination() leaves a path pending,
 * world steps plan it and move the agent, and the results are read from the agent and its
 * transform. The crowd test plays one scene at two avoidance qualities and compares the
 * measurements.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/nav/NavMeshAgent.h"
#include "engine/object/Transform.h"
#include "tests/engine/nav/NavFixture.h"

namespace nh::test {

class NavMeshAgentTest : public NavFixture {
protected:
    // The position is set before the component is added, because the agent seats itself on the
    // mesh point nearest to where the object stands at that moment.
    NavMeshAgent& Agent(Vector3 at, std::string name = "Walker") {
        GameObject& go = Make(std::move(name));
        go.transform().SetPosition(at);
        NavMeshAgent& agent = go.AddComponent<NavMeshAgent>();
        agent.radius = 0.3f;
        return agent;
    }
};

TEST_F(NavMeshAgentTest, RemainingDistanceIsInfiniteUntilThePathIsKnownThenShrinksToArrival) {
    Build(TwoRooms(true));
    NavMeshAgent& agent = Agent({-6, 0, 0});
    ASSERT_TRUE(agent.isOnNavMesh());
    EXPECT_TRUE(std::isinf(agent.remainingDistance())) << "no path yet";
    ASSERT_TRUE(agent.SetDestination({6, 0, 0}));
    EXPECT_TRUE(agent.pathPending());
    EXPECT_TRUE(std::isinf(agent.remainingDistance()));
    // The request above left the path pending; this single step plans it.
    Step();
    EXPECT_FALSE(agent.pathPending());
    EXPECT_TRUE(agent.hasPath());
    EXPECT_EQ(agent.pathStatus(), NavMeshPathStatus::PathComplete);
    const float first = agent.remainingDistance();
    // The straight line from x = -6 to x = 6 runs through the corridor, so the path is about 12 m
    // long.
    EXPECT_NEAR(first, 12, 0.6f);
    StepSeconds(1);
    EXPECT_LT(agent.remainingDistance(), first - 1);
    EXPECT_GT(agent.velocity().magnitude(), 0.5f);
    EXPECT_GT(agent.desiredVelocity().x, 0);
    EXPECT_GT(agent.steeringTarget().x, agent.nextPosition().x);
    StepSeconds(6);
    EXPECT_NEAR(Vector3::Distance(agent.transform().position(), {6, 0, 0}), 0, 0.3f);
    EXPECT_LT(agent.remainingDistance(), 0.3f);
    EXPECT_GT(agent.transform().forward().x, 0.9f) << "turned to its heading";
}

TEST_F(NavMeshAgentTest, AChasedTargetMovingALittleKeepsThePathAndOneFarAwayIsPlannedAfresh) {
    Build(TwoRooms(true));
    NavMeshAgent& agent = Agent({-6, 0, 0});
    ASSERT_TRUE(agent.SetDestination({5, 0, -1}));
    Step();
    ASSERT_TRUE(agent.hasPath());
    // The target walks 2 m across the far room, 5 cm a frame: never a new plan, always a path.
    for (int i = 1; i <= 40; ++i) {
        // The target's z runs from -0.95 at i = 1 to 1 at i = 40, which is the goal used for the
        // fresh plan below.
        ASSERT_TRUE(agent.SetDestination({5, 0, -1 + 0.05f * float(i)}));
        EXPECT_FALSE(agent.pathPending()) << "frame " << i;
        Step();
        EXPECT_TRUE(agent.hasPath());
    }
    NavMeshPath planned;
    ASSERT_TRUE(NavMesh::CalculatePath(agent.nextPosition(), {5, 0, 1}, NavMesh::AllAreas, planned));
    // Forty small adjustments must not leave detours behind, so the carried path is measured
    // against one planned from the agent's present position.
    EXPECT_NEAR(agent.remainingDistance(), planned.Length(), 0.05f) << "the carried path is as short as a new one";
    ASSERT_TRUE(agent.SetDestination({-5, 0, 2})); // back in the first room
    EXPECT_TRUE(agent.pathPending());
    StepSeconds(6);
    EXPECT_NEAR(Vector3::Distance(agent.transform().position(), {-5, 0, 2}), 0, 0.3f);
}

TEST_F(NavMeshAgentTest, AnUnreachableDestinationGivesAPartialPath) {
    Build(TwoRooms(false));
    NavMeshAgent& agent = Agent({-6, 0, 0});
    ASSERT_TRUE(agent.SetDestination({6, 0, 0}));
    StepFrames(3);
    EXPECT_EQ(agent.pathStatus(), NavMeshPathStatus::PathPartial);
    NavMeshPath path;
    // The call succeeds even though the goal cannot be reached; callers have to look at the status
    // to tell a partial path from a complete one.
    EXPECT_TRUE(agent.CalculatePath({6, 0, 0}, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathPartial);
}

TEST_F(NavMeshAgentTest, EnablingSeatsOnTheNearestMeshPointSoDisableMoveEnableReseats) {
    Build(TwoRooms(true));
    NavMeshAgent& agent = Agent({-6, 0.3f, 0});
    // Created 0.3 m above the floor, the agent must come down to it before any step has been run.
    EXPECT_NEAR(agent.nextPosition().y, 0, 0.15f);
    EXPECT_NEAR(agent.transform().position().y, 0, 0.15f) << "the body is put on the mesh";
    agent.SetEnabled(false);
    EXPECT_FALSE(agent.isOnNavMesh());
    // Moved while disabled, so the new place is taken up when the agent is enabled and not by
    // following the body.
    agent.transform().SetPosition({5, 0, 2});
    agent.SetEnabled(true);
    EXPECT_TRUE(agent.isOnNavMesh());
    EXPECT_NEAR(Vector3::Distance(agent.nextPosition(), {5, 0, 2}), 0, 0.15f);

    // Too far from any mesh: off it, with a warning, until it is enabled somewhere better.
    agent.SetEnabled(false);
    // The floors end at z = 3, which leaves the nearest mesh about 17 m away.
    agent.transform().SetPosition({0, 0, 20});
    agent.SetEnabled(true);
    EXPECT_FALSE(agent.isOnNavMesh());
    EXPECT_FALSE(agent.SetDestination({6, 0, 0}));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no navigation mesh near"));
}

TEST_F(NavMeshAgentTest, ABodyMovedByOtherMeansCarriesTheAgentWithIt) {
    Build(TwoRooms(true));
    NavMeshAgent& agent = Agent({-6, 0, 0});
    // With this off, steps move the agent's own position and leave the transform where it is.
    agent.updatePosition = false;
    ASSERT_TRUE(agent.SetDestination({6, 0, 0}));
    StepFrames(5);
    EXPECT_NEAR(agent.transform().position().x, -6, 1e-4f) << "the agent plans, the body stays";
    // Root motion moves the body a little, a lift or game code a long way: both re-seat the agent.
    for (Vector3 to : {Vector3{-5.6f, 0, 0.2f}, Vector3{4, 0, -1}}) {
        agent.transform().SetPosition(to);
        Step();
        const Vector3 seat = agent.nextPosition();
        // Compared in x and z, since the seat's height comes from the mesh. The margin leaves room
        // for what the agent walks within the step.
        EXPECT_LT(Vector2(seat.x - to.x, seat.z - to.z).magnitude(), 0.25f) << to.x;
    }
    // The last move put the body at x = 4, short of the destination at x = 6, so the wish must
    // still point along +x.
    EXPECT_GT(agent.desiredVelocity().x, 0) << "still heading for the destination";
}

TEST_F(NavMeshAgentTest, AStoppedAgentWantsNoVelocityAndKeepsItsPath) {
    Build(TwoRooms(true));
    NavMeshAgent& agent = Agent({-6, 0, 0});
    ASSERT_TRUE(agent.SetDestination({-3, 0, 0}));
    // The agent gets under way first, so the stop has a real velocity to bring down.
    StepFrames(10);
    agent.SetIsStopped(true);
    StepSeconds(1);
    EXPECT_LT(agent.desiredVelocity().magnitude(), 1e-3f);
    EXPECT_LT(agent.velocity().magnitude(), 1e-3f);
    EXPECT_TRUE(agent.hasPath());
    // Taken after a second at rest, so the distance gained below comes from resuming the old path
    // without a new SetDestination().
    const float x = agent.transform().position().x;
    agent.SetIsStopped(false);
    StepSeconds(0.5f);
    EXPECT_GT(agent.transform().position().x, x + 0.2f);
}

TEST_F(NavMeshAgentTest, StoppingDistanceHaltsShortOfTheDestination) {
    Build(TwoRooms(true));
    NavMeshAgent& agent = Agent({-7, 0, 0});
    agent.stoppingDistance = 1.5f;
    ASSERT_TRUE(agent.SetDestination({-3, 0, 0}));
    StepSeconds(5);
    // The destination at x = -3 less the stopping distance of 1.5 gives -4.5 when coming from the
    // left.
    EXPECT_NEAR(agent.transform().position().x, -4.5f, 0.4f);
}

TEST_F(NavMeshAgentTest, WarpPlacesTheAgentWithoutAPath) {
    Build(TwoRooms(true));
    NavMeshAgent& agent = Agent({-6, 0, 0});
    ASSERT_TRUE(agent.SetDestination({6, 0, 0}));
    StepFrames(2);
    ASSERT_TRUE(agent.Warp({5, 0, 1}));
    EXPECT_FALSE(agent.hasPath());
    EXPECT_NEAR(Vector3::Distance(agent.transform().position(), {5, 0, 1}), 0, 0.15f);
    EXPECT_FALSE(agent.Warp({0, 0, 30}));
    EXPECT_TRUE(agent.isOnNavMesh()) << "a failed warp leaves the agent where it was";
    EXPECT_NEAR(Vector3::Distance(agent.transform().position(), {5, 0, 1}), 0, 0.15f);
}

TEST_F(NavMeshAgentTest, AgentsMeetingInTheCorridorPassEachOtherAndAllArrive) {
    Build(TwoRooms(true));
    std::vector<std::pair<NavMeshAgent*, Vector3>> walkers;
    for (int i = 0; i < 3; ++i) {
        // Both sides start at z = -1, 0 and 1 and aim for the mirrored z in the other room. The
        // routes therefore cross and meet in the corridor, where two agents of radius 0.3 take 1.2
        // m of the 1.6 m width side by side.
        const float z = float(i) - 1;
        walkers.emplace_back(&Agent({-6, 0, z}), Vector3{6, 0, -z});
        walkers.emplace_back(&Agent({6, 0, z}), Vector3{-6, 0, -z});
    }
    for (auto& [agent, to] : walkers) ASSERT_TRUE(agent->SetDestination(to));
    StepSeconds(15);
    for (auto& [agent, to] : walkers)
        EXPECT_LT(Vector3::Distance(agent->transform().position(), to), 0.6f) << agent->gameObject().name();
}

// Four chasers after one target through the corridor and six walkers crossing a room, played at a
// given avoidance quality: the frames it took everyone to arrive, the closest two agents came
// (centre to centre), and how far the chasers walked.
struct CrowdRun {
    // Stays 0 if the walkers were never all in place at once, so it must be checked before it is
    // compared.
    int framesToArrive = 0;
    float closest = 1e9f;
    float chaserPath = 0;
};

class CrowdQuality : public NavMeshAgentTest {
protected:
    CrowdRun Play(ObstacleAvoidanceType quality) {
        std::vector<std::pair<NavMeshAgent*, Vector3>> walkers;
        // The chasers have to be the first four entries: the measuring loop below tells them apart
        // by index.
        for (int i = 0; i < 4; ++i)
            walkers.emplace_back(&Agent({-7.0f + 0.7f * float(i), 0, -1.5f}), Vector3{5, 0, 2.2f});
        for (int i = 0; i < 3; ++i) {
            const float z = float(i) - 1;
            walkers.emplace_back(&Agent({3, 0, z * 1.2f}), Vector3{7.5f, 0, -z * 1.2f});
            walkers.emplace_back(&Agent({7.5f, 0, z * 1.2f + 0.3f}), Vector3{3, 0, -z * 1.2f});
        }
        for (auto& [agent, to] : walkers) {
            agent->obstacleAvoidanceType = quality;
            agent->stoppingDistance = 0.4f;
            EXPECT_TRUE(agent->SetDestination(to));
        }
        CrowdRun run;
        std::vector<Vector3> last;
        for (auto& [agent, to] : walkers) last.push_back(agent->transform().position());
        // The full 600 frames are played even after everyone has arrived, so the closest distance
        // and the walked length cover the same span in both runs.
        for (int frame = 1; frame <= 600; ++frame) {
            Step();
            bool arrived = true;
            for (size_t i = 0; i < walkers.size(); ++i) {
                const Vector3 p = walkers[i].first->transform().position();
                if (i < 4) run.chaserPath += Vector3::Distance(p, last[i]);
                last[i] = p;
                // The chasers bunch up around their one target.
                arrived = arrived && Vector3::Distance(p, walkers[i].second) < (i < 4 ? 1.5f : 1.0f);
                // The entries before i already hold this frame's positions, so both ends of a pair
                // belong to the same moment and each pair is measured once a frame: 45 pairs for
                // ten agents.
                for (size_t j = 0; j < i; ++j) run.closest = std::min(run.closest, Vector3::Distance(p, last[j]));
            }
            // Keeps the first frame in which all of them were in range together; later jostling
            // does not change it.
            if (arrived && run.framesToArrive == 0) run.framesToArrive = frame;
        }
        // Both plays share one world, so the agents are removed at once to give the next play an
        // empty floor.
        for (auto& [agent, to] : walkers) world().DestroyImmediate(agent->gameObject());
        return run;
    }
};

TEST_F(CrowdQuality, TheDefaultAvoidanceArrivesAndKeepsApartAboutAsWellAsTheHighest) {
    // Relies on the enum's values rising with quality. If the default became the highest, both
    // plays would use the same setting and the comparison would show nothing.
    EXPECT_LT(NavMeshAgent().obstacleAvoidanceType, ObstacleAvoidanceType::HighQualityObstacleAvoidance);
    Build(TwoRooms(true));
    const CrowdRun high = Play(ObstacleAvoidanceType::HighQualityObstacleAvoidance);
    const CrowdRun chosen = Play(NavMeshAgent().obstacleAvoidanceType);
    // Checked before the ratio, because a run that never arrived has 0 frames and would pass as
    // the faster one.
    ASSERT_GT(high.framesToArrive, 0);
    ASSERT_GT(chosen.framesToArrive, 0);
    // If the highest quality took 200 frames, the default would have to take fewer than 270.
    EXPECT_LT(chosen.framesToArrive, high.framesToArrive * 1.35f);
    EXPECT_LT(chosen.chaserPath, high.chaserPath * 1.1f);
    // Two agents of radius 0.3 touch at 0.6; neither quality lets them pass through each other.
    EXPECT_GT(chosen.closest, 0.45f);
    // Also held to the other run: the default may come at most 0.1 m closer than the highest
    // quality did.
    EXPECT_GT(chosen.closest, high.closest - 0.1f);
}

TEST_F(NavMeshAgentTest, SamplePathPositionReportsTheCrawlAreaAhead) {
    NavBuildSource src;
    Floor(src, -8, 8, -3, 3);
    const int crawl = NavMesh::GetAreaFromName("Crawl");
    src.volumes.push_back({{0, 0, 0}, {1, 1, 4}, 0, crawl});
    Build(src);
    NavMeshAgent& agent = Agent({-6, 0, 0});
    ASSERT_TRUE(agent.SetDestination({6, 0, 0}));
    // The path has to be planned before it can be sampled.
    Step();
    NavMeshHit hit;
    // From x = -6 the crawl area begins about 5 m along the path. A sample at 0.1 m is still on
    // area 0, and one at 6 m lies within the crawl area. Both return false because the mask allows
    // every area, so the walk runs its full distance.
    EXPECT_FALSE(agent.SamplePathPosition(NavMesh::AllAreas, 0.1f, hit));
    EXPECT_EQ(hit.mask, NavMesh::AreaMask(0));
    EXPECT_FALSE(agent.SamplePathPosition(NavMesh::AllAreas, 6.0f, hit));
    EXPECT_EQ(hit.mask, NavMesh::AreaMask(crawl));
    // With area 0 alone in the mask the walk ends early, which the call reports as true. The hit
    // then holds the place of the stop, near x = -1, and the mask of the area that caused it.
    EXPECT_TRUE(agent.SamplePathPosition(NavMesh::AreaMask(0), 10.0f, hit)) << "the walk stops at the crawl area";
    EXPECT_NEAR(hit.position.x, -1, 0.3f);
    EXPECT_EQ(hit.mask, NavMesh::AreaMask(crawl));
}

} // namespace nh::test
