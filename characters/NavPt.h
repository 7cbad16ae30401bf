#pragma once

#include <vector>

#include "core/hub/Event.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace nh {
class Transform;
}

namespace NavDist {

class DistancePlayerMine;
class NavPt;

// A neighbouring point, with its straight and walking distance from the point that lists it.
struct SurroundingNavPt {
    nh::Ref<NavDist::NavPt> NavPt;
    float DistRaw = 0;
    float DistNavMesh = 100; // 100: no path
};

// A search point (tagged "SearchPt") or hide point ("HidePt") of the killer, with its own distance
// record to the player. The scene's NavPtDistSorter keeps the live lists of them.
class NavPt : public nh::Component {
public:
    bool JustSearched = false;
    bool RecentlySearched = false;
    std::vector<SurroundingNavPt> SearchPtsSurrounding;
    std::vector<SurroundingNavPt> HidePtsSurrounding;
    nh::Ref<DistancePlayerMine> DistancePlayer;

    static inline Event<NavPt*> RegisterEvent;
    static inline Event<NavPt*> UnregisterEvent;

    bool isHidePt() const;
    // The killer has just searched here (the graph calls it on arrival): both marks set.
    void MarkSearched();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace NavDist
