#pragma once

#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/object/Transform.h"
#include "interactables/InteractableSeams.h"

namespace NavDist {

// One object's distances to the player, refreshed by the characters' distance service. Until it does, both
// stay at MaxDistance: far away, as if the player were nowhere near. Lamps read it as their
// PlayerDistanceReading.
class DistancePlayerMine : public nh::Component, public PlayerDistanceReading {
public:
    nh::Ref<nh::Transform> TransformToMonitor; // the own transform when left empty
    float MaxDistance = 100;
    float DistanceVector3 = MaxDistance; // straight, metres
    float DistanceNavMesh = MaxDistance; // over the navigation mesh, metres

    float StraightDistanceToPlayer() const override { return DistanceVector3; }
    float PathDistanceToPlayer() const override { return DistanceNavMesh; }
    void MonitorFrom(nh::Transform& point) override { TransformToMonitor = &point; }
};

} // namespace NavDist
