#pragma once

#include "engine/object/Component.h"

// A decorative motion on the same object (a spinner) that performance mode stops; the world's motions
// implement it. An object without one has nothing to stop.
class PerformanceModeMotion {
public:
    virtual ~PerformanceModeMotion() = default;
    virtual void StopForPerformanceMode() = 0;
};

// In performance mode, makes its own object cheaper when it starts: no spinning, no light shadows
// (when asked), animators culled completely off screen.
class ObjectPerformanceMode : public nh::Component {
public:
    bool skinnedMeshDynamicOcclusion = true;
    bool DisableShadows = false;

protected:
    void Start() override;
};
