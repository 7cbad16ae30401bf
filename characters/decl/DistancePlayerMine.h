#pragma once

#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/object/Transform.h"

namespace NavDist {

// One object's distances to the player, declared ahead of the characters' distance service, which
// refreshes them. Until it does, both stay at MaxDistance: far away, as if the player were nowhere near.
class DistancePlayerMine : public nh::Component {
public:
    nh::Ref<nh::Transform> TransformToMonitor; // the own transform when left empty
    float MaxDistance = 100;
    float DistanceVector3 = MaxDistance; // straight, metres
    float DistanceNavMesh = MaxDistance; // over the navigation mesh, metres
};

} // namespace NavDist
