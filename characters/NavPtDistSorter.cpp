/*
 * Collects the scene's points, links each to its neighbours once, then keeps two lists ordered by
 * distance to the player and hands them to blackboards. Points arrive by two paths, NavPt's events
 * while this component is enabled and the tag search in Start, and both end in Register, which
 * drops duplicates. Start must fill the start lists before BuildNeighbours and find the
 * blackboards before OrderLoop, whose first sort already publishes. The start lists feed only the
 * neighbour tables; later registrations change just the live lists.
 */
#include "characters/NavPtDistSorter.h"

#include <algorithm>

#include "characters/CalculatePathLength.h"
#include "characters/DistancePlayerMine.h"
#include "characters/NavPt.h"
#include "engine/base/Log.h"
#include "engine/graph/Blackboard.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Routine.h"
#include "engine/time/Scheduler.h"

namespace NavDist {

NH_REGISTER(NavPtDistSorter, "NavPtDistSorter")
    .Field("SearchPts", &NavPtDistSorter::SearchPts)
    .Field("HidePts", &NavPtDistSorter::HidePts)
    .Field("calculatePathLengthSetup", &NavPtDistSorter::calculatePathLengthSetup)
    .Field("testPt", &NavPtDistSorter::testPt)
    .Field("blackboardOwners", &NavPtDistSorter::blackboardOwners)
    .Field("searchPtsVariable", &NavPtDistSorter::searchPtsVariable)
    .Field("hidePtsVariable", &NavPtDistSorter::hidePtsVariable)
    .Op("RemoveInactivePts", &NavPtDistSorter::RemoveInactivePts);

namespace {

bool Listed(const std::vector<nh::Ref<NavPt>>& list, const NavPt* point) {
    return std::any_of(list.begin(), list.end(), [point](const nh::Ref<NavPt>& p) { return p.Get() == point; });
}

// A point without a distance record counts as having no path, so it still has a value to sort by.
float PlayerDistance(const nh::Ref<NavPt>& point) {
    const NavPt* p = point.Get();
    const DistancePlayerMine* record = p ? p->DistancePlayer.Get() : nullptr;
    return record ? record->DistanceNavMesh : CalculatePathLength::NoPath;
}

} // namespace

void NavPtDistSorter::OnEnable() {
    NavPt::RegisterEvent.Add(this, &NavPtDistSorter::Register);
    NavPt::UnregisterEvent.Add(this, &NavPtDistSorter::Unregister);
}

void NavPtDistSorter::OnDisable() {
    NavPt::RegisterEvent.Remove(this, &NavPtDistSorter::Register);
    NavPt::UnregisterEvent.Remove(this, &NavPtDistSorter::Unregister);
}

void NavPtDistSorter::Register(NavPt* point) {
    if (!point) return;
    // The tag alone picks the list, and Unregister picks it the same way, so a point's tag must
    // not change while it is listed. A new point waits at the end until the next sort.
    std::vector<nh::Ref<NavPt>>& list = point->isHidePt() ? HidePts : SearchPts;
    // A scene that fills the lists itself would otherwise list its points twice.
    if (!Listed(list, point)) list.emplace_back(point);
}

void NavPtDistSorter::Unregister(NavPt* point) {
    if (!point) return;
    std::vector<nh::Ref<NavPt>>& list = point->isHidePt() ? HidePts : SearchPts;
    std::erase_if(list, [point](const nh::Ref<NavPt>& p) { return p.Get() == point; });
}

void NavPtDistSorter::RemoveInactivePts() {
    // An empty reference is tested first, because only a living point can be asked for its object.
    const auto inactive = [](const nh::Ref<NavPt>& p) {
        const NavPt* point = p.Get();
        return !point || !point->gameObject().activeInHierarchy();
    };
    std::erase_if(SearchPts, inactive);
    std::erase_if(HidePts, inactive);
    if (const NavPt* test = testPt.Get())
        nh::Log::Info("testPt ", test->gameObject().name(), " active: ", test->gameObject().activeInHierarchy());
}

void NavPtDistSorter::Start() {
    for (const char* tag : {"SearchPt", "HidePt"})
        for (nh::GameObject* object : nh::GameObject::FindGameObjectsWithTag(tag))
            if (NavPt* point = object->GetComponent<NavPt>()) {
                (point->isHidePt() ? hidePtsAtStart : searchPtsAtStart).emplace_back(point);
                // A point enabled after this component is already listed through its event;
                // Register then leaves the list as it is.
                Register(point);
            }
    BuildNeighbours();
    for (const std::string& name : blackboardOwners)
        if (nh::GameObject* owner = nh::GameObject::Find(name))
            if (nh::Blackboard* board = owner->GetComponent<nh::Blackboard>()) blackboards.emplace_back(board);
    nh::Scheduler::RunLinked(OrderLoop(nh::Ref<NavPtDistSorter>(this)), *this, nh::Segment::Update, "Update order");
}

float NavPtDistSorter::Walk(const NavPt& from, const NavPt& to) const {
    const nh::Vector3 a = from.transform().position(), b = to.transform().position();
    // An assigned probe measures with its own setup; otherwise the free function does the work.
    if (CalculatePathLength* probe = calculatePathLengthSetup.Get()) return probe->Calculate(a, b);
    return WalkingDistance(a, b, 0);
}

// Each point is measured against every other, so the cost grows with the square of their number:
// 10 search and 5 hide points need 15 times 14, or 210, walking distances. That is why it runs
// once, at start.
void NavPtDistSorter::BuildNeighbours() {
    const auto neighbours = [this](NavPt& owner, const std::vector<nh::Ref<NavPt>>& set) {
        std::vector<SurroundingNavPt> list;
        for (const nh::Ref<NavPt>& ref : set) {
            NavPt* other = ref.Get();
            // Compares transforms, so a point never becomes its own neighbour at distance 0.
            if (!other || &other->transform() == &owner.transform()) continue;
            list.push_back({nh::Ref<NavPt>(other),
                            nh::Vector3::Distance(owner.transform().position(), other->transform().position()),
                            Walk(owner, *other)});
        }
        std::sort(list.begin(), list.end(),
                  [](const SurroundingNavPt& a, const SurroundingNavPt& b) { return a.DistNavMesh < b.DistNavMesh; });
        return list;
    };
    for (const auto* set : {&searchPtsAtStart, &hidePtsAtStart})
        for (const nh::Ref<NavPt>& ref : *set)
            if (NavPt* point = ref.Get()) {
                point->SearchPtsSurrounding = neighbours(*point, searchPtsAtStart);
                point->HidePtsSurrounding = neighbours(*point, hidePtsAtStart);
            }
}

// Distances are read from each point's own record as it stands; nothing is measured here.
void NavPtDistSorter::SortLists() {
    const auto nearer = [](const nh::Ref<NavPt>& a, const nh::Ref<NavPt>& b) {
        return PlayerDistance(a) < PlayerDistance(b);
    };
    std::sort(SearchPts.begin(), SearchPts.end(), nearer);
    std::sort(HidePts.begin(), HidePts.end(), nearer);
    Publish();
}

void NavPtDistSorter::Publish() const {
    if (blackboards.empty()) return;
    const auto asList = [](const std::vector<nh::Ref<NavPt>>& points) {
        nh::Value::List list;
        list.reserve(points.size());
        // Order and length are kept, so index 0 on the blackboard is the nearest point at the time
        // of this sort.
        for (const nh::Ref<NavPt>& point : points) list.emplace_back(nh::Ref<nh::Component>(point.Get()));
        return list;
    };
    // Both values are built once and then written to every board.
    const nh::Value search(asList(SearchPts)), hide(asList(HidePts));
    for (const nh::Ref<nh::Blackboard>& ref : blackboards)
        if (nh::Blackboard* board = ref.Get()) {
            board->SetValue(searchPtsVariable, search);
            board->SetValue(hidePtsVariable, hide);
        }
}

nh::Routine NavPtDistSorter::OrderLoop(nh::Ref<NavPtDistSorter> self) {
    // The reference is looked up again after every wait, so the loop ends by itself once the
    // sorter is gone. Sorting before waiting fills the blackboards without an initial delay.
    while (NavPtDistSorter* sorter = self.Get()) {
        sorter->SortLists();
        co_await nh::WaitSeconds(SortSeconds);
    }
}

} // namespace NavDist
