#pragma once

#include <vector>

#include "core/util/MinMaxPair.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"

class BugsAI;

namespace nh {
class Transform;
}

// One insect's moving target.
struct BugTargetStruct {
    nh::Ref<nh::Transform> Trans;
    float Interval = 0; // seconds between moves
    float tick = 0;     // seconds since the last move
};

// Keeps a target for each of its insects and moves each one, at its own interval, to a random
// point of a rectangle around the swarm's origin (in the swarm's local space).
//
// Rules callers rely on:
// - At wake it makes one child "BugTarget<i>" per insect, i from 1, and hands it to insect i; a
//   target sits at the swarm's origin until its first move.
// - The insects' targets are compared in local space, so the insects are children of the swarm.
class SwarmAI : public nh::Component {
public:
    std::vector<nh::Ref<BugsAI>> Bugs;
    std::vector<BugTargetStruct> Targets; // built at wake
    MinMaxPair TargetIntervalRange{0.1f, 0.2f};
    MinMaxPair xRegionSize{-1, 1};
    MinMaxPair yRegionSize{-1, 1};

    // One step of the target timers, by the frame time.
    void swarmUpdate();

protected:
    void Awake() override;
};
