#pragma once

#include "core/util/MinMaxPair.h"
#include "engine/object/Component.h"
#include "engine/time/Routine.h"

// A stand-alone insect target (older than the swarm's): a routine draws a new point of its
// rectangle every TargetInterval seconds, and every frame the object is put there in local space.
class BugTarget : public nh::Component {
public:
    MinMaxPair TargetIntervalRange{0.1f, 0.2f};
    float smoothing = 1; // kept for scene data; nothing reads it
    float speed = 0;     // kept for scene data; nothing reads it
    float x = 0;
    float z = 0;
    float TargetInterval = 0; // drawn at wake
    MinMaxPair xRegionSize{-1, 1};
    MinMaxPair yRegionSize{-1, 1};

    void placenewtarget();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    nh::Routine Wander();
};
