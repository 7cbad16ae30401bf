#pragma once

#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace nh {
class Transform;
}

// The scene object under which objects made at run time (dropped, thrown, spawned) are placed. One
// per scene: a later one destroys its own object while the current one lives, and a new scene's
// instance takes over once the old one has gone with its scene.
class InstanceParent : public nh::Component {
public:
    static inline nh::Ref<InstanceParent> i;

    nh::Ref<nh::Transform> Transform;

protected:
    void Awake() override;
};
