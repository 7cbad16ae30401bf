#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace nh {
class Blackboard;
class Routine;
} // namespace nh

namespace NavDist {

class CalculatePathLength;
class NavPt;

// Keeps the killer's search and hide points in two live lists sorted by walking distance to the
// player (nearest first, re-sorted at once and then every 0.1 s under the scheduler tag "Update
// order"), and gives each point, once at start, its neighbours sorted by walking distance from it.
//
// Rules callers rely on:
// - A point is listed once however often it registers; the points the scene holds at start are listed
//   even when they were enabled before the sorter.
// - Points with equal distances (several out of range, several without a path) may change places
//   between sorts.
// - After every sort both lists are written into the variables searchPtsVariable and hidePtsVariable
//   (lists of NavPt) of the blackboard of each object named in `blackboardOwners`: that is how the
//   killer's graph reads them. The owners are looked up by name at start, so a scene without one (the
//   house without its killer) simply has nobody to tell.
class NavPtDistSorter : public nh::Component {
public:
    std::vector<nh::Ref<NavPt>> SearchPts;
    std::vector<nh::Ref<NavPt>> HidePts;
    std::vector<nh::Ref<NavPt>> searchPtsAtStart;
    std::vector<nh::Ref<NavPt>> hidePtsAtStart;
    nh::Ref<CalculatePathLength> calculatePathLengthSetup;
    nh::Ref<NavPt> testPt;
    std::vector<std::string> blackboardOwners;
    std::vector<nh::Ref<nh::Blackboard>> blackboards; // found from blackboardOwners at start
    std::string searchPtsVariable = "SearchPts";
    std::string hidePtsVariable = "HidePts";

    void Register(NavPt* point);
    void Unregister(NavPt* point);
    void SendReference(const std::function<void(NavPtDistSorter&)>& callback) { callback(*this); }
    void RemoveInactivePts();
    // One sort of both live lists (the ordering loop calls it).
    void SortLists();

    static constexpr float SortSeconds = 0.1f;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    static nh::Routine OrderLoop(nh::Ref<NavPtDistSorter> self);
    void BuildNeighbours();
    float Walk(const NavPt& from, const NavPt& to) const;
    void Publish() const;
};

} // namespace NavDist
