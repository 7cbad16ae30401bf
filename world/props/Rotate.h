#pragma once

#include "engine/base/Vector3.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/time/RoutineHandle.h"

namespace nh {
class Transform;
}

// Spins its object by `rotation` degrees a second, about its own axes when `local` is set and about the
// world's otherwise. The spin runs as a scheduler loop from the frame after start, and pauses while the
// component is disabled or its object inactive.
class Rotate : public nh::Component {
public:
    nh::Vector3 rotation{10.0f, -15.0f, 7.5f};
    bool local = false;
    nh::Ref<nh::Transform> transform_;

    // One frame's turn, `deltaTime` seconds long.
    void Spin(float deltaTime);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    nh::RoutineHandle loop_;
};

// Turns about its own up axis by `speed` degrees a second.
class Rotate2 : public nh::Component {
public:
    float speed = 30.0f;

protected:
    void Update() override;
};
