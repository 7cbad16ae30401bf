#pragma once

#include "engine/base/Vector3.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace nh {
class Transform;
}

// Faces the camera after every frame's updates. `cam` is shared by every billboard: the first to start
// takes the object tagged "MainCamera". Each world angle is then multiplied by its `freeRotation`
// component, so a 0 holds that axis at 0 (0, 1, 0 turns about the vertical only).
class billboard : public nh::Component {
public:
    static inline nh::Ref<nh::Transform> cam;
    nh::Vector3 freeRotation{1, 1, 1};
    nh::Vector3 eangles;

protected:
    void Start() override;
    void LateUpdate() override;
};
