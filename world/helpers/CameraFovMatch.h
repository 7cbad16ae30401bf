#pragma once

#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace nh {
class Camera;
}

// Keeps the camera on this object at the field of view of `cameraToMatch`, every frame (a scheduler
// loop tagged "CameraMatchFOV" that pauses while this component is off).
class CameraFovMatch : public nh::Component {
public:
    static constexpr const char* LoopTag = "CameraMatchFOV";

    nh::Ref<nh::Camera> cameraToMatch;
    nh::Ref<nh::Camera> camera; // the own camera, found at start

    void MatchFov();

protected:
    void Start() override;
};
