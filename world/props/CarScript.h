#pragma once

#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace nh {
class NavMeshAgent;
}

// Faces where its navigation agent steers: the agent moves the object but no longer turns it, and every
// frame the object turns towards the agent's next steering point by `speed` x frame time of the way.
class CarScript : public nh::Component {
public:
    float speed = 10.0f;
    nh::Ref<nh::NavMeshAgent> navAgent;

protected:
    void Start() override;
    void Update() override;
};
