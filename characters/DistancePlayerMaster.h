#pragma once

#include <vector>

#include "engine/graph/Param.h"
#include "engine/graph/Task.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/time/RoutineHandle.h"

namespace nh {
class Routine;
class Transform;
} // namespace nh

namespace NavDist {

class CalculatePathLength;
class DistancePlayerMine;

// Measures every registered distance record on one shared tick (at once, then every 0.1 s of game
// time, under the scheduler tag "PlayerDistance"): at most one path query per record per pass, spread
// further by each record's UpdateRate, and none for records out of range.
class DistancePlayerMaster : public nh::Component {
public:
    nh::Ref<CalculatePathLength> calculatePathLength;
    std::vector<nh::Ref<DistancePlayerMine>> registered;
    nh::Ref<nh::Transform> player;

    void Register(DistancePlayerMine* newDistanceToPlayer, bool toggle);
    // One pass over the records (the tick calls it).
    void Pass();

    static constexpr float TickSeconds = 0.1f;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    static nh::Routine Tick(nh::Ref<DistancePlayerMaster> self);
    void Measure(DistancePlayerMine& record, const nh::Transform& playerTransform);
    nh::RoutineHandle tick_;
};

} // namespace NavDist

namespace GraphTasks {

// Copies a record's walking distance to the player into the blackboard.
class CheckNavDistance : public nh::ActionTask {
public:
    nh::Param<nh::Ref<NavDist::DistancePlayerMine>> distancePlayerMine;
    nh::Param<float> savedDistance;

protected:
    void OnExecute() override;
};

} // namespace GraphTasks
