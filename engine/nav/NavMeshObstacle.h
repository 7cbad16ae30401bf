#pragma once

#include "engine/base/Vector3.h"
#include "engine/object/Component.h"

namespace nh {

namespace detail {
struct NavImpl;
}

enum class NavMeshObstacleShape { Capsule, Box };

// Cuts its footprint out of the mesh while it is enabled and its object is active (with `carving`
// set); agents path around the hole. A capsule carves an upright cylinder; a box turns with its object's yaw.
class NavMeshObstacle : public Component {
public:
    NavMeshObstacleShape shape = NavMeshObstacleShape::Box;
    Vector3 center;
    Vector3 size = Vector3::one(); // box
    float radius = 0.5f;           // capsule
    float height = 2.0f;           // capsule
    bool carving = true;
    float carvingMoveThreshold = 0.1f; // moving further than this re-carves

    bool carved() const { return carvedRef_ != 0; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavigationSystem;
    friend struct detail::NavImpl;
    unsigned carvedRef_ = 0;
    Vector3 carvedAt_;
    float carvedYaw_ = 0;
    uint32_t carvedMesh_ = 0;
};

} // namespace nh
