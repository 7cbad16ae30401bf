/*
 * Checks the graph tasks that choose places for the killer: where a search starts and which points
 * it visits, and where to hide, retreat or taunt. A test places objects in a small world, hands
 * their components to a task as a literal list, ticks the task by hand and reads its output
 * variables. Points gather in one fixture vector, which LinkNeighbours turns into neighbour lists,
 * so points must exist before they are linked, and be linked before an agenda walks them. The
 * random sources are seeded, so a run repeats its picks.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "characters/NavPt.h"
#include "characters/killer/KillerPointTasks.h"
#include "characters/killer/TauntPt.h"
#include "core/util/Probability.h"
#include "engine/graph/GraphOwner.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

using namespace GraphTasks;
using NavDist::NavPt;

// Points on a line along x, each listing the others as neighbours nearest first (as the sorter would
// by walking distance), and a graph context for the tasks with the killer at the origin.
class KillerPointTasksTest : public WorldFixture {
protected:
    KillerPointTasksTest() {
        killer = &Make("Killer");
        GraphOwner& owner = killer->AddComponent<GraphOwner>();
        // The tests tick tasks themselves; the owner is there to fill the context and is told not
        // to start a graph when enabled.
        owner.startOnEnable = false;
        context.owner = &owner;
        context.agent = killer;
        // Two separate random sources feed the picks, and both are fixed here so that a failing
        // run can be repeated.
        Probability::Seed(7);
        PointPickStream().Pin(7);
    }

    // Appends to points in call order, so tests can name a point by index: the first one made is
    // points[0]. A point stays in the vector after its object is switched off, which lets a test
    // offer inactive entries to a task.
    NavPt& Point(const std::string& name, float x) {
        GameObject& object = Make(name);
        object.SetTag("SearchPt");
        object.transform().SetPosition({x, 0, 0});
        NavPt& point = object.AddComponent<NavPt>();
        points.push_back(&point);
        return point;
    }
    // Call this after the last Point, since a point added later is in nobody's list. Old lists are
    // cleared first, so calling it again rebuilds them rather than doubling the entries.
    void LinkNeighbours() {
        for (NavPt* from : points) {
            from->SearchPtsSurrounding.clear();
            std::vector<NavPt*> others;
            for (NavPt* p : points)
                if (p != from) others.push_back(p);
            // std::sort leaves the order of equal distances open, so a test that names an exact
            // walk must place its points without ties.
            std::sort(others.begin(), others.end(),
                      [&](NavPt* a, NavPt* b) { return Distance(from, a) < Distance(from, b); });
            for (NavPt* p : others) from->SearchPtsSurrounding.push_back({p, Distance(from, p), Distance(from, p)});
        }
    }
    static float Distance(const NavPt* a, const NavPt* b) {
        return Vector3::Distance(a->transform().position(), b->transform().position());
    }
    // Wraps components of one type as Ref<Component>, the form Names reads back, so one helper
    // serves NavPt, Transform and TauntPt lists.
    template <class T>
    static Value::List ListOf(const std::vector<T*>& items) {
        Value::List list;
        for (T* item : items) list.emplace_back(Ref<Component>(item));
        return list;
    }
    // Dereferences each entry unchecked, so the list may hold only references to components that
    // still exist.
    static std::vector<std::string> Names(const Value::List& list) {
        std::vector<std::string> names;
        for (const Value& v : list) names.push_back(v.As<Ref<Component>>()->Get()->gameObject().name());
        return names;
    }
    template <class T>
    std::unique_ptr<T> Task() {
        auto task = std::make_unique<T>();
        // The task gets the address of the fixture's context, which outlives it because tests keep
        // their tasks in local variables.
        task->SetContext(&context);
        return task;
    }

    GameObject* killer = nullptr;
    std::vector<NavPt*> points;
    GraphContext context;
};

TEST_F(KillerPointTasksTest, TheAgendaWalksToTheNearestUnlistedNeighbourAndListsByThoroughness) {
    // The comma operator runs these calls left to right, so A is points[0]. The gaps of 2, 3, 4
    // and 5 grow, which leaves no point with two neighbours at the same distance.
    Point("A", 0), Point("B", 2), Point("C", 5), Point("D", 9), Point("E", 14);
    LinkNeighbours();
    struct Case {
        float thoroughness;
        int count;
        std::vector<std::string> agenda;
    };
    // With every visited point listed the walk goes A, B, C, D; with none listed it fails each roll and
    // the agenda falls back on one random scene point.
    const Case cases[] = {{100, 4, {"A", "B", "C", "D"}}, {100, 2, {"A", "B"}}, {100, 0, {"A", "B", "C", "D"}}};
    // For a count of 4 the walk starts at A and takes B, 2 away. From B the nearest is A, already
    // listed, so C follows at 3. From C, B at 3 is listed, so D follows at 4. That makes four, and
    // E stays out.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.thoroughness << "% of " << c.count);
        auto task = Task<CreateSearchPtList>();
        task->StartingNavPt.SetLiteral(points[0]);
        task->PtsToSearchCount.SetLiteral(c.count);
        task->ThoroughnessProbability.SetLiteral(c.thoroughness);
        task->NavPtSceneOrdered_READONLY.SetLiteral(ListOf(points));
        EXPECT_EQ(task->Tick(), Status::Success);
        EXPECT_EQ(Names(task->SearchAgendaPts.value()), c.agenda);
        EXPECT_EQ(task->SearchAgendaCount.value(), static_cast<int>(c.agenda.size()));
        EXPECT_EQ(task->SearchAgendaIndex.value(), 0);
        if (c.count == 0) EXPECT_EQ(task->PtsToSearchCount.value(), 4) << "0 becomes 4 and is written back";
    }
    auto none = Task<CreateSearchPtList>();
    none->StartingNavPt.SetLiteral(points[0]);
    // The count is left at the task's own default here, as a 0% chance should list nothing
    // whatever the count is.
    none->ThoroughnessProbability.SetLiteral(0);
    none->NavPtSceneOrdered_READONLY.SetLiteral(ListOf(points));
    none->Tick();
    EXPECT_EQ(none->SearchAgendaPts.value().size(), 1u) << "one random point when no roll listed any";
}

// The rolls of one agenda are independent draws: under a seeded run a half-thorough search lists some
// of the points it walks past, never all-or-nothing as rolls reseeded from one millisecond would.
TEST_F(KillerPointTasksTest, AHalfThoroughAgendaListsSomeButNotAllOfItsPoints) {
    for (int i = 0; i < 10; ++i) Point("P" + std::to_string(i), 3.0f * static_cast<float>(i));
    LinkNeighbours();
    int partial = 0;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        // A new seed for each agenda gives twenty different draws that still repeat from run to
        // run.
        Probability::Seed(seed);
        auto task = Task<CreateSearchPtList>();
        task->StartingNavPt.SetLiteral(points[0]);
        task->PtsToSearchCount.SetLiteral(10);
        task->ThoroughnessProbability.SetLiteral(50);
        task->NavPtSceneOrdered_READONLY.SetLiteral(ListOf(points));
        task->Tick();
        const size_t listed = task->SearchAgendaPts.value().size();
        // One entry is not counted as partial, because a search whose rolls all failed also ends
        // with one fallback point. For ten independent even rolls, the chance of listing none, one
        // or all ten is 12 in 1024, so allowing two misses in twenty seeds leaves ample room.
        if (listed > 1 && listed < 10) ++partial;
    }
    EXPECT_GE(partial, 18) << "seeds giving all or nothing";
}

TEST_F(KillerPointTasksTest, AnAgendaNeedsScenePointsAndALiveStart) {
    NavPt& a = Point("A", 0);
    LinkNeighbours();
    auto task = Task<CreateSearchPtList>();
    // A count of -1 is no possible list size, so finding it at the end shows that neither of the
    // two ticks wrote the output.
    task->SearchAgendaCount.SetLiteral(-1);
    task->StartingNavPt.SetLiteral(&a);
    EXPECT_EQ(task->Tick(), Status::Success) << "no scene points";
    task->NavPtSceneOrdered_READONLY.SetLiteral(ListOf(points));
    a.gameObject().SetActive(false);
    EXPECT_EQ(task->Tick(), Status::Success) << "a switched-off start";
    EXPECT_EQ(task->SearchAgendaCount.value(), -1) << "left untouched";
}

TEST_F(KillerPointTasksTest, AStartPointIsOneNotSearchedRecentlyUntilAllHaveBeen) {
    Point("A", 0), Point("B", 2), Point("C", 5);
    // B is left as the one unsearched point, which makes the pick certain despite the random
    // choice. JustSearched is set on all three so that its clearing can be seen on points that
    // were not picked too.
    points[0]->RecentlySearched = points[2]->RecentlySearched = true;
    for (NavPt* p : points) p->JustSearched = true;
    auto task = Task<PickStartingNavPt>();
    task->NavPtSceneOrdered_READONLY.SetLiteral(ListOf(points));
    EXPECT_EQ(task->Tick(), Status::Success);
    EXPECT_EQ(task->StartPtSaveAs.value().Get(), points[1]);
    for (NavPt* p : points) EXPECT_FALSE(p->JustSearched);

    // With all three marked, any of them may be chosen, so only a non-null result is checked. The
    // loop below covers the chosen point as well: picking it does not mark it as searched.
    points[1]->RecentlySearched = true;
    EXPECT_EQ(task->Tick(), Status::Success);
    EXPECT_NE(task->StartPtSaveAs.value().Get(), nullptr);
    for (NavPt* p : points) EXPECT_FALSE(p->RecentlySearched) << "all searched: the marks start over";
}

TEST_F(KillerPointTasksTest, HidePointsByPolicy) {
    NavPt& nearPlayer1 = Point("H1", 8);
    NavPt& nearPlayer2 = Point("H2", 6);
    NavPt& nearPlayer3 = Point("H3", 4);
    NavPt& nearKiller = Point("H4", 1);
    // The sorter's order: nearest to the player first.
    const std::vector<NavPt*> byPlayer = {&nearPlayer1, &nearPlayer2, &nearPlayer3, &nearKiller};
    // Builds a new task per call, so no earlier choice can show through. An empty name stands for
    // no choice.
    auto pick = [&](HideType type, const std::vector<NavPt*>& list) {
        auto task = Task<PickHidePt>();
        task->HideType.SetLiteral(type);
        task->HidePtSceneOrdered_READONLY.SetLiteral(ListOf(list));
        const Status status = task->Tick();
        Transform* chosen = task->SaveAs.value().Get();
        return std::pair{status, chosen ? chosen->gameObject().name() : std::string()};
    };
    // H4 at x = 1 is nearer the origin, where the killer stands, than the points at 4, 6 and 8,
    // although it comes last in the list.
    EXPECT_EQ(pick(HideType::CloseToKiller, byPlayer).second, "H4");
    // One draw could miss H4 by luck. If all four points were in the draw, twenty misses in a row
    // would have a chance of about 0.3%.
    for (int i = 0; i < 20; ++i)
        EXPECT_NE(pick(HideType::CloseToPlayer, byPlayer).second, "H4") << "among the first three";
    EXPECT_EQ(pick(HideType::CloseToPlayer, {&nearKiller}).second, "H4") << "a short list is picked from as it is";
    EXPECT_FALSE(pick(HideType::Random, byPlayer).second.empty());
    nearKiller.gameObject().SetActive(false);
    EXPECT_NE(pick(HideType::CloseToKiller, byPlayer).second, "H4") << "switched-off points are passed over";
    for (HideType type : {HideType::Random, HideType::CloseToKiller, HideType::CloseToPlayer})
        EXPECT_EQ(pick(type, {}).first, Status::Failure) << "nothing to pick from";
}

TEST_F(KillerPointTasksTest, TheClosestPointStartsFromTheFirstLiveOneAndFailsWithoutAny) {
    // The switched-off point lies exactly on the origin, so distance alone would favour it; being
    // inactive is what rules it out.
    NavPt& off = Point("Off", 0);
    Point("On", 3);
    off.gameObject().SetActive(false);
    GameObject& origin = Make("Origin");
    auto task = Task<GetClosestNavPtByDistance>();
    task->Origin.SetLiteral(&origin.transform());
    task->NavPts.SetLiteral(ListOf(points));
    // No navigation mesh here: every walk is unreachable, so the first live entry stands.
    EXPECT_EQ(task->Tick(), Status::Success);
    EXPECT_EQ(task->Result.value().Get(), points[1]);
    task->NavPts.SetLiteral({});
    // Empties the earlier pick, which would otherwise still be there and hide whether the failing
    // tick wrote anything.
    task->Result.SetLiteral({});
    EXPECT_EQ(task->Tick(), Status::Failure);
    EXPECT_EQ(task->Result.value().Get(), nullptr) << "nothing written";

    auto check = Task<CheckNavPtNullOrInactive>();
    EXPECT_TRUE(check->Check());
    check->navPt.SetLiteral(&off);
    EXPECT_TRUE(check->Check());
    check->navPt.SetLiteral(points[1]);
    EXPECT_FALSE(check->Check());
}

TEST_F(KillerPointTasksTest, RetreatIsTheFarthestPointFromThePlayerAndTheEarlierOfEquals) {
    GameObject& player = Make("Player");
    auto at = [&](const char* name, Vector3 p) {
        GameObject& o = Make(name);
        o.transform().SetPosition(p);
        return &o.transform();
    };
    Transform* a = at("A", {5, 0, 0});
    Transform* b = at("B", {0, 0, 9});
    Transform* c = at("C", {-9, 0, 0});
    Transform* d = at("D", {1, 0, 0});
    struct Case {
        std::vector<Transform*> points;
        Transform* chosen;
    };
    // From the player at the origin A is 5 away, B and C are both 9 and D is 1. B and C tie, so
    // whichever is listed first wins: B in the second case, C in the third.
    const Case cases[] = {{{a, b, d}, b}, {{a, b, c}, b}, {{c, b}, c}, {{d}, d}};
    for (const Case& k : cases) {
        auto task = Task<PickSafeRetreat>();
        task->retreatPts.SetLiteral(ListOf(k.points));
        task->pointOfComparison.SetLiteral(&player.transform());
        EXPECT_EQ(task->Tick(), Status::Success);
        EXPECT_EQ(task->chosenRetreatPt.value().Get(), k.chosen) << k.chosen->gameObject().name();
    }
    auto empty = Task<PickSafeRetreat>();
    empty->pointOfComparison.SetLiteral(&player.transform());
    EXPECT_EQ(empty->Tick(), Status::Failure);
}

TEST_F(KillerPointTasksTest, TauntPointsNearestThePlayerOrAnyCarryTheirCrouch) {
    GameObject& player = Make("Player");
    auto taunt = [&](const char* name, Vector3 p, bool crouch) {
        GameObject& o = Make(name);
        o.transform().SetPosition(p);
        TauntPt& t = o.AddComponent<TauntPt>();
        t.Crouch = crouch;
        return &t;
    };
    TauntPt* far = taunt("Far", {150, 0, 0}, false);
    TauntPt* farther = taunt("Farther", {200, 0, 0}, false);
    TauntPt* near = taunt("Near", {3, 0, 0}, true);
    auto closest = Task<TauntPtClosestToPlayer>();
    closest->player.SetLiteral(&player.transform());
    // Near comes last, so the task has to look past the first entry. It is also the one with
    // Crouch set, so a true CrouchTaunt must have come from it.
    closest->tauntPts.SetLiteral(ListOf(std::vector<TauntPt*>{far, farther, near}));
    EXPECT_EQ(closest->Tick(), Status::Running) << "it picks on its first update";
    EXPECT_EQ(closest->Tick(), Status::Success);
    EXPECT_EQ(closest->TauntPtClosest.value().Get(), &near->transform());
    EXPECT_TRUE(closest->CrouchTaunt.value());
    // At 200 m and 150 m neither point is within 100 m, so the first entry is kept even though the
    // second is nearer.
    closest->tauntPts.SetLiteral(ListOf(std::vector<TauntPt*>{farther, far}));
    // The task has succeeded, so this tick begins a new run; it again takes one tick to start and
    // one to pick.
    closest->Tick();
    closest->Tick();
    EXPECT_EQ(closest->TauntPtClosest.value().Get(), &farther->transform()) << "beyond 100 m only the first stands";

    auto any = Task<TauntPtPickRandom>();
    any->TauntPts.SetLiteral(ListOf(std::vector<TauntPt*>{near}));
    EXPECT_EQ(any->Tick(), Status::Success);
    EXPECT_EQ(any->Closest.value().Get(), &near->transform());
    any->TauntPts.SetLiteral({});
    EXPECT_EQ(any->Tick(), Status::Failure);
}

} // namespace
} // namespace nh::test
