#pragma once

#include <vector>

#include "characters/CalculatePathLength.h"
#include "characters/NavPt.h"
#include "engine/base/Random.h"
#include "engine/graph/Task.h"
#include "engine/graph/Value.h"
#include "engine/object/Ref.h"
#include "engine/object/Transform.h"

class TauntPt;

// A hide point's marker: the killer crouches while it waits there. Read by the graph only.
class HidePt : public nh::Component {
public:
    bool Crouch = false;
};

enum class HideType { Random = 0, CloseToKiller = 1, CloseToPlayer = 2 };

namespace GraphTasks {

// The killer's choices among the house's search, hide, taunt and retreat points. Their lists come from
// the blackboard (the point sorter's live lists, nearest to the player first) and are never changed here.
//
// Rules the graph relies on:
// - Random choices draw from streams of their own that follow the run's seed, so one seed replays a
//   whole hunt and draws made in one frame are independent of each other (the agenda's thoroughness rolls
//   go through Probability, which keeps such a stream too).
// - A pick finds nothing to choose from when its list holds no live point (none at all, or every entry
//   missing or switched off): it then writes nothing and ends with failure, so the graph can take
//   another way. A list shorter than a pick wants (fewer than three for CloseToPlayer) is picked from as
//   it is.

// The stream the random picks and the start point shuffle draw from; tests pin it.
nh::RandomStream& PointPickStream();

// A search start: the scene's points in a shuffled order, the first not searched recently; once every
// point has been, the recent marks are cleared and the first shuffled point is taken. Clears every
// JustSearched mark.
class PickStartingNavPt : public nh::ActionTask {
public:
    nh::Param<nh::Value::List> NavPtSceneOrdered_READONLY;
    nh::Param<nh::Ref<NavDist::NavPt>> StartPtSaveAs;

protected:
    void OnExecute() override;

private:
    std::vector<NavDist::NavPt*> navPtSceneClone;
};

// The search agenda: from the start point, PtsToSearchCount steps (4 when 0 or less, written back), each
// moving on to the nearest neighbour not listed and not just searched; each point visited joins the
// agenda with ThoroughnessProbability percent. An empty agenda gets one random scene point. Nothing is
// done (with success) without scene points or with a start point that is missing or switched off.
class CreateSearchPtList : public nh::ActionTask {
public:
    nh::Param<nh::Ref<NavDist::NavPt>> StartingNavPt;
    nh::Param<int> PtsToSearchCount;
    nh::Param<float> ThoroughnessProbability;
    nh::Param<nh::Value::List> SearchAgendaPts;
    nh::Param<int> SearchAgendaCount;
    nh::Param<int> SearchAgendaIndex;
    nh::Param<nh::Value::List> NavPtSceneOrdered_READONLY;

protected:
    void OnExecute() override;
};

// A hide point to lie in wait at: any (Random), the nearest to the killer in a straight line
// (CloseToKiller), or one of the three nearest to the player by walking (CloseToPlayer: the list's first
// three). Its transform goes to SaveAs.
class PickHidePt : public nh::ActionTask {
public:
    nh::Param<::HideType> HideType;
    nh::Param<nh::Value::List> HidePtSceneOrdered_READONLY;
    nh::Param<nh::Ref<nh::Transform>> SaveAs;

protected:
    void OnExecute() override;

private:
    std::vector<NavDist::NavPt*> scrapHidePtList;
};

// The live point with the shortest walk to Origin (the first live one when none can be reached).
class GetClosestNavPtByDistance : public nh::ActionTask {
public:
    nh::Param<nh::Ref<nh::Transform>> Origin;
    nh::Param<float> OffNavMeshDistMax{2};
    nh::Param<nh::Value::List> NavPts;
    nh::Param<nh::Ref<NavDist::NavPt>> Result;
    nh::Param<nh::Ref<NavDist::CalculatePathLength>> CalculatePathLength;

protected:
    void OnExecute() override;

private:
    nh::Ref<NavDist::NavPt> closestNavPt;
    float closestDist = 0;
};

// True when the point is empty or switched off.
class CheckNavPtNullOrInactive : public nh::ConditionTask {
public:
    nh::Param<nh::Ref<NavDist::NavPt>> navPt;

protected:
    bool OnCheck() override;
};

// The taunt point nearest the player in a straight line (within 100 m; the first point otherwise), on
// the task's first update.
class TauntPtClosestToPlayer : public nh::ActionTask {
public:
    nh::Param<nh::Ref<nh::Transform>> TauntPtClosest;
    nh::Param<bool> CrouchTaunt;
    nh::Param<nh::Value::List> tauntPts;
    nh::Param<nh::Ref<nh::Transform>> player;

protected:
    void OnUpdate() override;
};

// Any taunt point.
class TauntPtPickRandom : public nh::ActionTask {
public:
    nh::Param<nh::Ref<nh::Transform>> Closest;
    nh::Param<bool> CrouchTaunt;
    nh::Param<nh::Value::List> TauntPts;

protected:
    void OnExecute() override;
};

// The retreat point farthest from pointOfComparison (the first of equals).
class PickSafeRetreat : public nh::ActionTask {
public:
    nh::Param<nh::Value::List> retreatPts;
    nh::Param<nh::Ref<nh::Transform>> chosenRetreatPt;
    nh::Param<nh::Ref<nh::Transform>> pointOfComparison;

protected:
    void OnExecute() override;
};

} // namespace GraphTasks
