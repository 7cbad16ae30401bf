#pragma once

#include "engine/base/Vector3.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace NavDist {

// The length of a walk over the navigation mesh, or NoPath. The start is taken as the mesh point
// within 0.5 m of `start`; a retry range above 0 lets an unreachable target be replaced by the mesh
// point within that range of it. A path's length runs from the start through its corners to the end.
float WalkingDistance(nh::Vector3 start, nh::Vector3 target, float offMeshRange);

// The walking-distance probe the house's distance records share. Users hold a scene link to one;
// it moves to each start it measures from and keeps nothing between calls.
class CalculatePathLength : public nh::Component {
public:
    static constexpr float NoPath = 100;

    float Calculate(nh::Vector3 startPos, nh::Vector3 targetPos);
    float Calculate(nh::Vector3 startPos, nh::Vector3 targetPos, float offMeshRange);

protected:
    void Start() override;

private:
    bool placed_ = false;
    void PlaceOnMesh();
};

} // namespace NavDist
