#pragma once

#include <cstdint>

#include "characters/decl/InCameraView.h"
#include "engine/object/Component.h"

namespace nh {
class Camera;
}

namespace GameCamera {

// Answers camera-view requests for the camera on its object: a request is true when its collider's
// box touches the camera's view and a line from the camera to the request's position first hits
// exactly that collider. A line that hits nothing is false.
class InCameraViewCheck : public nh::Component {
public:
    bool testMe = false;
    uint32_t layers = 0; // "Wall", "Ground", "Furniture", "BlockSight", "Door", "Agent" when left at 0

    void CheckView(InCameraView& inCameraView);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
};

// The shared test of the view check and the killer's on-screen condition.
bool ColliderInCameraView(const nh::Camera& camera, const nh::Collider& collider, nh::Vector3 position, uint32_t layers,
                          bool log = false);

} // namespace GameCamera
