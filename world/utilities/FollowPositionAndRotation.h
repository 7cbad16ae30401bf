#pragma once

#include "engine/base/Quaternion.h"
#include "engine/base/Vector3.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace nh {
class Transform;
}

// Follows `target`'s position (plus `offset`, in world axes) and rotation, snapping with `Smoothing` 0 or
// closing Smoothing x dt of the gap per step. The step runs only at the moment `UpdateMine` selects, so
// a follower of something moved late in the frame (a camera) can follow it in the same frame.
class FollowPositionAndRotation : public nh::Component {
public:
    enum class UpdateType { Update = 0, LateUpdate = 1, FixedUpdate = 2 };

    nh::Ref<nh::Transform> target;
    bool Position = true;
    bool Rotation = true;
    nh::Vector3 offset = nh::Vector3::zero();
    float Smoothing = 0.0f;
    UpdateType UpdateMine = UpdateType::Update;

    // One follow step of `dt` seconds, whatever the update type.
    void Follow(float dt);

protected:
    void Update() override;
    void LateUpdate() override;
    void FixedUpdate() override;
};

// The follow step's maths, apart from the component: the pose after one step of `dt`.
nh::Vector3 FollowPosition(nh::Vector3 current, nh::Vector3 goal, float smoothing, float dt);
nh::Quaternion FollowRotation(nh::Quaternion current, nh::Quaternion goal, float smoothing, float dt);
