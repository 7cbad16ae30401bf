#pragma once

#include "engine/object/Component.h"

// In performance mode, makes its own object cheaper when it starts: no spinning, no light shadows
// (when asked), animators culled completely off screen.
class ObjectPerformanceMode : public nh::Component {
public:
    bool skinnedMeshDynamicOcclusion = true;
    bool DisableShadows = false;

protected:
    void Start() override;
};
