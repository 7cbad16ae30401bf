/*
 * Checks walking distances over the mesh and the records, points and lists built on them.
 * DistancePlayerMaster measures each registered DistancePlayerMine against the player, and
 * NavPtDistSorter orders its points by those results. Registration and measurement take frames, so
 * the tests step the world, call Pass by hand or switch the master off to set distances
 * themselves. Special values matter throughout: 100 stands for no path and 15 for a record out of
 * range.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters/CalculatePathLength.h"
#include "characters/DistancePlayerMaster.h"
#include "characters/DistancePlayerMine.h"
#include "characters/NavPt.h"
#include "characters/NavPtDistSorter.h"
#include "engine/graph/Blackboard.h"
#include "engine/graph/GraphOwner.h"
#include "engine/object/GameObject.h"
#include "engine/time/Scheduler.h"
#include "tests/engine/nav/NavFixture.h"

namespace nh::test {
namespace {

using NavDist::CalculatePathLength;
using NavDist::DistancePlayerMaster;
using NavDist::DistancePlayerMine;
using NavDist::NavPt;
using NavDist::NavPtDistSorter;
using NavDist::WalkingDistance;

// Two 6 m rooms 4 m apart, joined (or not) by a corridor along z = 0.
class PathDistanceTest : public NavFixture {};

// The straight line in the second case is 10 m, so a result of at least 10.6 shows that the path
// bends through the corridor. The target 1.5 m above the mesh fails without a retry and is found
// within a range of 2. Where 100 is expected the tolerance is 0, since callers may compare with
// it.
TEST_F(PathDistanceTest, WalkingDistancesFollowTheMeshAndAHundredMeansNoPath) {
    Build(TwoRooms(true));
    struct Case {
        const char* what;
        Vector3 from, to;
        float retry, expected, tolerance;
    };
    const Case cases[] = {
        {"across the corridor", {-5, 0, 0}, {5, 0, 0}, 0, 10, 0.1f},
        {"round the corridor's mouth", {-5, 0, 2.5f}, {5, 0, 2.5f}, 0, 11.2f, 0.6f},
        {"a start off the mesh", {0, 0, 10}, {5, 0, 0}, 0, 100, 0},
        {"a target off the mesh without a retry", {-5, 0, 0}, {5, 1.5f, 0}, 0, 100, 0},
        {"the same target with a retry range", {-5, 0, 0}, {5, 1.5f, 0}, 2, 10, 0.1f},
    };
    for (const Case& c : cases) EXPECT_NEAR(WalkingDistance(c.from, c.to, c.retry), c.expected, c.tolerance) << c.what;
}

// Both points lie on the mesh, so the retry range of 2 has nothing to mend: the rooms are simply
// not joined.
TEST_F(PathDistanceTest, RoomsWithoutAWayBetweenThemHaveNoPath) {
    Build(TwoRooms(false));
    EXPECT_FLOAT_EQ(WalkingDistance({-5, 0, 0}, {5, 0, 0}, 2), CalculatePathLength::NoPath);
}

// A player, a master with its probe and records placed in the two rooms.
class DistancePlayerMasterTest : public NavFixture {
protected:
    DistancePlayerMasterTest() {
        Build(TwoRooms(true));
        player = &Make("Player");
        player->SetTag("Player");
        player->transform().SetPosition({5, 0, 0});
        GameObject& probe = Make("Probe");
        GameObject& masterObject = Make("Master");
        master = &masterObject.AddComponent<DistancePlayerMaster>();
        // The probe is wired before the first step, so the master has it by the time a frame runs.
        master->calculatePathLength = &probe.AddComponent<CalculatePathLength>();
        Step();
    }
    // UpdateRate is set before any frame passes, and so before the record registers.
    DistancePlayerMine& Record(Vector3 at, int updateRate = 0) {
        GameObject& o = Make("Record");
        o.transform().SetPosition(at);
        auto& record = o.AddComponent<DistancePlayerMine>();
        record.UpdateRate = updateRate;
        return record;
    }
    GameObject* player = nullptr;
    DistancePlayerMaster* master = nullptr;
};

// Before the first measurement the fields read 100 and 15, so an unmeasured record looks far away
// and not next to the player. The far record is about 31.6 m away in a straight line, beyond the
// limit of 15.
TEST_F(DistancePlayerMasterTest, RecordsRegisterTwoFramesLateReadNoPathThenTheirDistances) {
    DistancePlayerMine& near = Record({-5, 0, 0});
    DistancePlayerMine& far = Record({-5, 0, 30});
    EXPECT_TRUE(master->registered.empty());
    StepFrames(2);
    ASSERT_EQ(master->registered.size(), 2u);
    EXPECT_FLOAT_EQ(near.DistanceNavMesh, 100) << "no path known before the first measurement";
    EXPECT_FLOAT_EQ(near.DistanceVector3, 15);
    StepSeconds(0.25f);
    EXPECT_NEAR(near.DistanceNavMesh, 10, 0.1f);
    EXPECT_NEAR(near.DistanceVector3, 10, 1e-4f);
    EXPECT_FALSE(near.OutOfRange);
    EXPECT_TRUE(far.OutOfRange) << "beyond 15 m in a straight line";
    EXPECT_FLOAT_EQ(far.DistanceNavMesh, 15) << "MaxDistance, not 100, and no path planned";
}

// With a rate of 3 the first three passes measure nothing, then every third one does: 4, 7, 10.
// The passes are called by hand with no frame between them, so none of the master's own can slip
// into the count.
TEST_F(DistancePlayerMasterTest, AnUpdateRateSpreadsTheMeasurementsOverPasses) {
    DistancePlayerMine& record = Record({-5, 0, 0}, 3);
    StepFrames(2);
    int measured = 0;
    record.UpdateDistance.AddListener([&] { ++measured; });
    std::vector<int> passes;
    for (int pass = 1; pass <= 10; ++pass) {
        const int before = measured;
        master->Pass();
        if (measured > before) passes.push_back(pass);
    }
    EXPECT_EQ(passes, (std::vector<int>{4, 7, 10}));
}

TEST_F(DistancePlayerMasterTest, ARecordDisabledBeforeItRegistersIsNeverRegisteredAndAQuickToggleRegistersOnce) {
    DistancePlayerMine& record = Record({-5, 0, 0});
    // One frame leaves the record a frame short of registering, so disabling it now must cancel
    // something still pending.
    StepFrames(1);
    record.SetEnabled(false);
    StepFrames(4);
    EXPECT_TRUE(master->registered.empty()) << "the pending registration was cancelled";
    // Two enables within one frame could each start a registration; only one entry may come of
    // them. Deactivating the object then removes it at once, without a step.
    record.SetEnabled(true);
    record.SetEnabled(false);
    record.SetEnabled(true);
    StepFrames(4);
    EXPECT_EQ(master->registered.size(), 1u);
    record.gameObject().SetActive(false);
    EXPECT_TRUE(master->registered.empty());
}

// The 0.3 s cover both the registration and a first measurement. The board variable starts at 0,
// so the 10 must come from the task.
TEST_F(DistancePlayerMasterTest, CheckNavDistanceCopiesTheWalkingDistance) {
    DistancePlayerMine& record = Record({-5, 0, 0});
    StepSeconds(0.3f);
    GameObject& graphObject = Make("Graph");
    auto& board = graphObject.AddComponent<Blackboard>();
    board.Set(VarHandle("dist"), 0.0f);
    GraphTasks::CheckNavDistance task;
    // The record is given directly, while the result is bound by name and needs the board attached
    // before it can be written.
    task.distancePlayerMine.SetLiteral(&record);
    task.savedDistance.Bind("dist");
    task.savedDistance.Attach(&board);
    GraphContext context;
    context.agent = &graphObject;
    task.SetContext(&context);
    EXPECT_EQ(task.Tick(), Status::Success);
    EXPECT_NEAR(board.Get<float>(VarHandle("dist")), 10, 0.1f);
}

// Search and hide points whose distances to the player are set by hand, and their sorter.
class NavPtDistSorterTest : public DistancePlayerMasterTest {
protected:
    // The object stays inactive until its tag, position and DistancePlayerMine are in place, so
    // the point finds them when it is enabled. The tag decides whether it is listed as a search or
    // a hide point.
    NavPt& Point(const char* tag, Vector3 at) {
        GameObject& o = Make(tag);
        o.SetActive(false);
        o.SetTag(tag);
        o.transform().SetPosition(at);
        o.AddComponent<DistancePlayerMine>();
        NavPt& p = o.AddComponent<NavPt>();
        o.SetActive(true);
        return p;
    }
    // Call it after placing the points: the sorter then has to find points that were enabled
    // before it existed. It borrows the master's probe, set before the step because the
    // neighbours' path lengths are worked out by then.
    void Sorter() {
        GameObject& o = Make("Sorter");
        sorter = &o.AddComponent<NavPtDistSorter>();
        sorter->calculatePathLengthSetup = master->calculatePathLength;
        Step();
    }
    static std::vector<float> Distances(const std::vector<Ref<NavPt>>& list) {
        std::vector<float> d;
        for (const Ref<NavPt>& p : list) d.push_back(p->DistancePlayer->DistanceNavMesh);
        return d;
    }
    NavPtDistSorter* sorter = nullptr;
};

TEST_F(NavPtDistSorterTest, LiveListsSortNearestFirstWithOutOfRangeAheadOfNoPath) {
    NavPt& a = Point("SearchPt", {-5, 0, 0});
    NavPt& b = Point("SearchPt", {-4, 0, 1});
    NavPt& c = Point("SearchPt", {4, 0, 1});
    Sorter();
    ASSERT_EQ(sorter->SearchPts.size(), 3u) << "points enabled before the sorter are listed, once each";
    // A running master would measure again and overwrite the distances set by hand.
    master->SetEnabled(false); // the test sets the distances
    a.DistancePlayer->DistanceNavMesh = 100;
    b.DistancePlayer->DistanceNavMesh = 12;
    c.DistancePlayer->DistanceNavMesh = 4;
    sorter->SortLists();
    EXPECT_EQ(Distances(sorter->SearchPts), (std::vector<float>{4, 12, 100}));
    // An out-of-range point carries 15 and still sorts behind the reachable 12, as the 100 did
    // before.
    a.DistancePlayer->DistanceNavMesh = 15;
    sorter->SortLists();
    EXPECT_EQ(Distances(sorter->SearchPts), (std::vector<float>{4, 12, 15}));
}

// The neighbour distances run from point to point, not to the player. From (-6, 0, 2) the point in
// the same room is 4 m away, the one in the other room more than 12, and the one off the mesh gets
// 100. The point itself is left out, so four hide points give three neighbours.
TEST_F(NavPtDistSorterTest, AHidePointsNeighboursAreEverySearchPointAndTheOtherHidePointsNearestFirst) {
    Point("SearchPt", {-5, 0, 0});
    Point("SearchPt", {5, 0, 0});
    NavPt& hide = Point("HidePt", {-6, 0, 2});
    Point("HidePt", {6, 0, 2});
    Point("HidePt", {-6, 0, -2});
    Point("HidePt", {0, 0, 30}); // off the mesh: unreachable
    Sorter();
    EXPECT_EQ(hide.SearchPtsSurrounding.size(), 2u);
    ASSERT_EQ(hide.HidePtsSurrounding.size(), 3u);
    EXPECT_NEAR(hide.HidePtsSurrounding[0].DistNavMesh, 4, 0.2f);
    EXPECT_NEAR(hide.HidePtsSurrounding[0].DistRaw, 4, 1e-4f);
    EXPECT_GT(hide.HidePtsSurrounding[1].DistNavMesh, 12);
    EXPECT_FLOAT_EQ(hide.HidePtsSurrounding[2].DistNavMesh, 100) << "unreachable last";
}

// The point was listed first and comes back last, so enabling appends and does not restore the old
// place. Registering it again by hand must change nothing.
TEST_F(NavPtDistSorterTest, DisablingAPointRemovesItAndEnablingAppendsItOnce) {
    NavPt& a = Point("SearchPt", {-5, 0, 0});
    Point("SearchPt", {5, 0, 0});
    Sorter();
    a.gameObject().SetActive(false);
    EXPECT_EQ(sorter->SearchPts.size(), 1u);
    a.gameObject().SetActive(true);
    ASSERT_EQ(sorter->SearchPts.size(), 2u);
    EXPECT_EQ(sorter->SearchPts.back().Get(), &a);
    sorter->Register(&a);
    EXPECT_EQ(sorter->SearchPts.size(), 2u) << "a point is listed once";
    EXPECT_TRUE(sorter->HidePts.empty());
}

} // namespace
} // namespace nh::test
