#pragma once

#include <cstdint>

#include "engine/base/Quaternion.h"
#include "engine/base/Vector3.h"
#include "engine/object/Component.h"

// Tilts its object to lie along the ground under it, after all the frame's other movement: pitch and
// roll follow the ground's surface, the heading stays the object's own.
//
// Rules callers rely on:
// - The ground is found by a ray from RayLift above the object (world up) along its own down, at most
//   RayLength, against `layers` (the layer "Ground", set at start).
// - No ground below, or ground tagged "Rubble", leaves the tilt as it was.
class AlignToGround : public nh::Component {
public:
    static constexpr float RayLift = 1.0f;
    static constexpr float RayLength = 3.0f;

    uint32_t layers = 0;

    // The Euler angles (degrees, each 0..360) the object takes over a frame of `dt` seconds on ground
    // of normal `groundNormal`: the tilt of the ground, moved back toward the current tilt by
    // clamp01(dt); the heading is the current one.
    static nh::Vector3 AlignedEuler(nh::Quaternion current, nh::Vector3 groundNormal, float dt);

protected:
    void Start() override;
    void LateUpdate() override;
};
