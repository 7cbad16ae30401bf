#pragma once

#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace nh {
class Transform;
}

// Keeps the object's forward axis on `target` every frame, world up as its up. Without a target the
// object keeps its last facing.
class LookAt : public nh::Component {
public:
    nh::Ref<nh::Transform> target;

protected:
    void Update() override;
};
