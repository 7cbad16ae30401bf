/*
 * Turns blackboard lists of component references into typed pointer vectors, picks from those
 * copies by chance, straight-line distance or walking length, and writes the choice to output
 * parameters before ending the action. Entries does the conversion and IsLive the filtering for
 * the actions. Two kinds of state outlast a single run: the random stream behind PickRandom and
 * the start shuffle, and the JustSearched and RecentlySearched marks on the points themselves.
 * PickStartingNavPt resets those marks and yields a start point, the input from which
 * CreateSearchPtList walks across neighbours to build an agenda. The registrations at the end tie
 * the classes and their parameters to the names used by graphs.
 */
#include "characters/killer/KillerPointTasks.h"

#include <algorithm>
#include <string>

#include "characters/CalculatePathLength.h"
#include "characters/NavPt.h"
#include "characters/killer/TauntPt.h"
#include "core/util/Probability.h"
#include "engine/base/Log.h"
#include "engine/graph/TaskRegistry.h"
#include "engine/object/GameObject.h"
#include "engine/reflect/TypeRegistry.h"

NH_REGISTER(HidePt, "HidePt").Field("Crouch", &HidePt::Crouch);

// PickHidePt's HideType parameter is registered below without a type descriptor of its own; the
// enum's names and values are given here.
NH_REGISTER_ENUM_AS(HideType, HideType, "HideType", {"Random", HideType::Random},
                    {"CloseToKiller", HideType::CloseToKiller}, {"CloseToPlayer", HideType::CloseToPlayer});

namespace GraphTasks {

using NavDist::NavPt;

// One instance, built on the first call and returned by reference, so each draw advances the same
// state. Adding, removing or reordering draws shifts the later picks made from the same seed.
nh::RandomStream& PointPickStream() {
    static nh::RandomStream stream(0x50544B52u);
    return stream;
}

namespace {

bool IsLive(const nh::Component* c) { return c && c->gameObject().activeInHierarchy(); }

// The entries of a list that are components of type T, in order; missing ones are left out, and with
// liveOnly those whose object is switched off too.
template <class T>
std::vector<T*> Entries(const nh::Value::List& list, bool liveOnly) {
    // A value that is not a component reference, or refers to another type, is dropped too, so
    // positions here need not match those in the list. Duplicates stay. The vector is the caller's
    // own, which lets tasks shuffle or shorten it while the blackboard list keeps its order.
    std::vector<T*> out;
    out.reserve(list.size());
    for (const nh::Value& value : list)
        if (const auto* ref = value.As<nh::Ref<nh::Component>>())
            if (T* typed = ref->template As<T>().Get(); typed && (!liveOnly || IsLive(typed))) out.push_back(typed);
    return out;
}

template <class T>
T* PickRandom(const std::vector<T*>& from) {
    // The list must not be empty, so callers test that first. The upper bound is exclusive: three
    // entries give index 0, 1 or 2.
    return from[static_cast<size_t>(PointPickStream().generator().Range(0, static_cast<int>(from.size())))];
}

bool Contains(const std::vector<NavPt*>& points, const NavPt* point) {
    return std::find(points.begin(), points.end(), point) != points.end();
}

} // namespace

void PickStartingNavPt::OnExecute() {
    navPtSceneClone = Entries<NavPt>(NavPtSceneOrdered_READONLY.value(), false);
    // Done before the switched-off points are dropped, so they lose the mark as well and do not
    // carry it into a later search.
    for (NavPt* point : navPtSceneClone) point->JustSearched = false;
    std::erase_if(navPtSceneClone, [](NavPt* point) { return !IsLive(point); });
    if (navPtSceneClone.empty()) {
        EndAction(false);
        return;
    }
    nh::RandomGenerator& random = PointPickStream().generator();
    // A Fisher-Yates shuffle: position i swaps with a position from i to the end, itself included,
    // which gives each order the same chance. Drawing from the whole range at each step would
    // favour some orders.
    for (size_t i = 0; i < navPtSceneClone.size(); ++i)
        std::swap(navPtSceneClone[i], navPtSceneClone[static_cast<size_t>(random.Range(
                                          static_cast<int>(i), static_cast<int>(navPtSceneClone.size())))]);
    auto fresh = std::find_if(navPtSceneClone.begin(), navPtSceneClone.end(),
                              [](const NavPt* point) { return !point->RecentlySearched; });
    NavPt* start = nullptr;
    if (fresh != navPtSceneClone.end()) {
        start = *fresh;
    } else {
        // Only live points are left in the vector by now, so a switched-off point keeps its
        // RecentlySearched mark through this reset.
        for (NavPt* point : navPtSceneClone) point->RecentlySearched = false;
        start = navPtSceneClone.front();
    }
    StartPtSaveAs.Set(nh::Ref<NavPt>(start));
    EndAction(true);
}

void CreateSearchPtList::OnExecute() {
    const std::vector<NavPt*> scene = Entries<NavPt>(NavPtSceneOrdered_READONLY.value(), false);
    NavPt* start = StartingNavPt.value().Get();
    // Ends before any output is written, so an agenda, count and index from an earlier run stay as
    // they were.
    if (scene.empty() || !IsLive(start)) {
        EndAction(true);
        return;
    }
    // The default is written to the parameter, so whatever it is bound to sees 4 as well.
    if (PtsToSearchCount.value() <= 0) PtsToSearchCount.Set(4);
    const int count = PtsToSearchCount.value();
    const float thoroughness = ThoroughnessProbability.value();
    for (NavPt* point : scene) point->JustSearched = false;

    std::vector<NavPt*> agenda;
    NavPt* current = start;
    for (int step = 0; step < count; ++step) {
        // The roll comes first in the condition, so each step uses exactly one, even when the
        // current point is already listed. Swapping the two tests would change how many rolls a
        // walk takes and so what a seed replays.
        if (Probability::Calculate(thoroughness) && !Contains(agenda, current)) agenda.push_back(current);
        // A neighbour switched off since the lists were made is not walked to either.
        for (const NavDist::SurroundingNavPt& next : current->SearchPtsSurrounding) {
            NavPt* point = next.NavPt.Get();
            if (IsLive(point) && !Contains(agenda, point) && !point->JustSearched) {
                current = point;
                break;
            }
        }
    }
    // Reached when every roll failed; it ensures that the agenda written below has at least one
    // entry.
    if (agenda.empty()) agenda.push_back(PickRandom(scene));

    nh::Value::List list;
    list.reserve(agenda.size());
    for (NavPt* point : agenda) list.emplace_back(nh::Ref<nh::Component>(point));
    SearchAgendaPts.Set(list);
    SearchAgendaCount.Set(static_cast<int>(agenda.size()));
    // Index and count are renewed together with the list, so an index left from a longer agenda
    // cannot point past the end of this one.
    SearchAgendaIndex.Set(0);
    EndAction(true);
}

void PickHidePt::OnExecute() {
    scrapHidePtList = Entries<NavPt>(HidePtSceneOrdered_READONLY.value(), true);
    if (scrapHidePtList.empty()) {
        EndAction(false);
        return;
    }
    NavPt* chosen = nullptr;
    switch (HideType.value()) {
    // The leading :: is needed because the parameter named HideType hides the enum inside this
    // class.
    case ::HideType::Random: chosen = PickRandom(scrapHidePtList); break;
    case ::HideType::CloseToKiller: {
        const nh::GameObject* agent = agentObject();
        // Without an agent object, distances are measured from the world origin, so a point is
        // still chosen.
        const nh::Vector3 from = agent ? agent->transform().position() : nh::Vector3::zero();
        chosen = *std::min_element(scrapHidePtList.begin(), scrapHidePtList.end(), [&](NavPt* a, NavPt* b) {
            return nh::Vector3::Distance(a->transform().position(), from) <
                   nh::Vector3::Distance(b->transform().position(), from);
        });
        break;
    }
    case ::HideType::CloseToPlayer:
        // The list arrives nearest to the player first and has already lost its switched-off
        // points, so these are the nearest live ones. The min matters: resizing two entries up to
        // three would append a null pointer that could then be picked.
        scrapHidePtList.resize(std::min<size_t>(scrapHidePtList.size(), 3));
        chosen = PickRandom(scrapHidePtList);
        break;
    }
    // The pointers are needed only during this run; chosen is a separate copy and outlives the
    // clear.
    scrapHidePtList.clear();
    SaveAs.Set(nh::Ref<nh::Transform>(&chosen->transform()));
    EndAction(true);
}

void GetClosestNavPtByDistance::OnExecute() {
    const std::vector<NavPt*> points = Entries<NavPt>(NavPts.value(), true);
    const nh::Transform* origin = Origin.value().Get();
    if (points.empty() || !origin) {
        EndAction(false);
        return;
    }
    NavDist::CalculatePathLength* probe = CalculatePathLength.value().Get();
    closestNavPt = points.front();
    // Starting from NoPath with a strict comparison means a point without a path never replaces
    // the first one, and equal lengths keep the earlier point.
    closestDist = NavDist::CalculatePathLength::NoPath;
    for (NavPt* point : points) {
        const nh::Vector3 from = point->transform().position();
        // The walk is measured from the point to the origin. A bound probe component does the
        // measuring; otherwise the free function does, with the same distance limit.
        const float length = probe ? probe->Calculate(from, origin->position(), OffNavMeshDistMax.value())
                                   : NavDist::WalkingDistance(from, origin->position(), OffNavMeshDistMax.value());
        if (length < closestDist) {
            closestDist = length;
            closestNavPt = point;
        }
    }
    Result.Set(closestNavPt);
    EndAction(true);
}

bool CheckNavPtNullOrInactive::OnCheck() { return !IsLive(navPt.value().Get()); }

void TauntPtClosestToPlayer::OnUpdate() {
    const std::vector<TauntPt*> points = Entries<TauntPt>(tauntPts.value(), true);
    const nh::Transform* target = player.value().Get();
    if (points.empty() || !target) {
        EndAction(false);
        return;
    }
    TauntPt* chosen = points.front();
    // Only distances strictly under 100 compete. With points at 140, 120 and 60 the third wins;
    // with just 140 and 120 none qualifies and the first stays chosen.
    float best = 100;
    for (TauntPt* point : points)
        if (const float d = nh::Vector3::Distance(point->transform().position(), target->position()); d < best) {
            best = d;
            chosen = point;
        }
    TauntPtClosest.Set(nh::Ref<nh::Transform>(&chosen->transform()));
    // Taken from the same point as the transform, so the crouch flag always matches the place
    // chosen.
    CrouchTaunt.Set(chosen->Crouch);
    EndAction(true);
}

void TauntPtPickRandom::OnExecute() {
    const std::vector<TauntPt*> points = Entries<TauntPt>(TauntPts.value(), true);
    if (points.empty()) {
        EndAction(false);
        return;
    }
    TauntPt* chosen = PickRandom(points);
    Closest.Set(nh::Ref<nh::Transform>(&chosen->transform()));
    CrouchTaunt.Set(chosen->Crouch);
    EndAction(true);
}

void PickSafeRetreat::OnExecute() {
    const std::vector<nh::Transform*> points = Entries<nh::Transform>(retreatPts.value(), true);
    const nh::Transform* comparison = pointOfComparison.value().Get();
    if (points.empty() || !comparison) {
        EndAction(false);
        return;
    }
    nh::Transform* chosen = points.front();
    // Seeded with the first point's real distance, so no limit applies, and the strict test below
    // keeps the earlier of two equals. The log line is written at each new maximum: distances 5,
    // 9, 7, 12 log the second and fourth points, and nothing is logged if the first wins.
    float farthest = nh::Vector3::Distance(chosen->position(), comparison->position());
    for (nh::Transform* point : points)
        if (const float d = nh::Vector3::Distance(point->position(), comparison->position()); d > farthest) {
            farthest = d;
            chosen = point;
            nh::Log::Info("Chosen retreattp is ", chosen->gameObject().name());
        }
    chosenRetreatPt.Set(nh::Ref<nh::Transform>(chosen));
    EndAction(true);
}

NH_REGISTER_TASKS(KillerPoints) {
    using nh::VarKind;
    using nh::VarType;
    // Each descriptor gives the kind, the element kind for lists, and the component type name.
    // List parameters are plain Value::List in C++, so the element type is stated only here and
    // must agree with what the task passes to Entries.
    const VarType navPt{VarKind::Component, VarKind::None, "NavPt"};
    const VarType navPts{VarKind::List, VarKind::Component, "NavPt"};
    const VarType transform{VarKind::Component, VarKind::None, "Transform"};
    const VarType transforms{VarKind::List, VarKind::Component, "Transform"};
    const VarType tauntPts{VarKind::List, VarKind::Component, "TauntPt"};
    nh::TaskRegistry::Action<PickStartingNavPt>("PickStartingNavPt")
        .Param("NavPtSceneOrdered_READONLY", &PickStartingNavPt::NavPtSceneOrdered_READONLY, navPts)
        .Param("StartPtSaveAs", &PickStartingNavPt::StartPtSaveAs, navPt);
    nh::TaskRegistry::Action<CreateSearchPtList>("CreateSearchPtList")
        .Param("StartingNavPt", &CreateSearchPtList::StartingNavPt, navPt)
        .Param("PtsToSearchCount", &CreateSearchPtList::PtsToSearchCount)
        .Param("ThoroughnessProbability", &CreateSearchPtList::ThoroughnessProbability)
        .Param("SearchAgendaPts", &CreateSearchPtList::SearchAgendaPts, navPts)
        .Param("SearchAgendaCount", &CreateSearchPtList::SearchAgendaCount)
        .Param("SearchAgendaIndex", &CreateSearchPtList::SearchAgendaIndex)
        .Param("NavPtSceneOrdered_READONLY", &CreateSearchPtList::NavPtSceneOrdered_READONLY, navPts);
    nh::TaskRegistry::Action<PickHidePt>("PickHidePt")
        .Param("HideType", &PickHidePt::HideType)
        .Param("HidePtSceneOrdered_READONLY", &PickHidePt::HidePtSceneOrdered_READONLY, navPts)
        .Param("SaveAs", &PickHidePt::SaveAs, transform);
    nh::TaskRegistry::Action<GetClosestNavPtByDistance>("GetClosestNavPtByDistance")
        .Param("Origin", &GetClosestNavPtByDistance::Origin, transform)
        .Param("OffNavMeshDistMax", &GetClosestNavPtByDistance::OffNavMeshDistMax)
        .Param("NavPts", &GetClosestNavPtByDistance::NavPts, navPts)
        .Param("Result", &GetClosestNavPtByDistance::Result, navPt)
        .Param("CalculatePathLength", &GetClosestNavPtByDistance::CalculatePathLength,
               {VarKind::Component, VarKind::None, "CalculatePathLength"});
    nh::TaskRegistry::Condition<CheckNavPtNullOrInactive>("CheckNavPtNullOrInactive")
        .Param("navPt", &CheckNavPtNullOrInactive::navPt, navPt);
    nh::TaskRegistry::Action<TauntPtClosestToPlayer>("TauntPtClosestToPlayer")
        .Param("TauntPtClosest", &TauntPtClosestToPlayer::TauntPtClosest, transform)
        .Param("CrouchTaunt", &TauntPtClosestToPlayer::CrouchTaunt)
        .Param("tauntPts", &TauntPtClosestToPlayer::tauntPts, tauntPts)
        .Param("player", &TauntPtClosestToPlayer::player, transform);
    nh::TaskRegistry::Action<TauntPtPickRandom>("TauntPtPickRandom")
        .Param("Closest", &TauntPtPickRandom::Closest, transform)
        .Param("CrouchTaunt", &TauntPtPickRandom::CrouchTaunt)
        .Param("TauntPts", &TauntPtPickRandom::TauntPts, tauntPts);
    nh::TaskRegistry::Action<PickSafeRetreat>("PickSafeRetreat")
        .Param("retreatPts", &PickSafeRetreat::retreatPts, transforms)
        .Param("chosenRetreatPt", &PickSafeRetreat::chosenRetreatPt, transform)
        .Param("pointOfComparison", &PickSafeRetreat::pointOfComparison, transform);
}

} // namespace GraphTasks
