#pragma once

#include "engine/base/Vector3.h"
#include "engine/object/Component.h"

namespace nh {

// Marks the ground inside a box (in its object's frame, yaw only) as one area when the mesh is built:
// "Crawl" under a table, "Not Walkable" to cut ground out.
class NavMeshModifierVolume : public Component {
public:
    Vector3 center;
    Vector3 size = Vector3::one();
    int area = 0;
};

} // namespace nh
