#pragma once

#include <vector>

#include "engine/base/Vector3.h"
#include "engine/graph/Task.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/physics/PhysicsTypes.h"

namespace nh {
class SphereCollider;
class Transform;
} // namespace nh

namespace Humanoid {

// Whether walls stand between an attacker and every body part of its target. A ray goes from `from`
// towards the centre of each part, no further than `range` and no further than the part itself, so a
// wall behind the target never counts as one between.
class AttackWallCheck : public nh::Component {
public:
    uint32_t wallsLayer = 0;
    float range = 2;
    nh::Ref<nh::Transform> from;
    std::vector<nh::Ref<nh::SphereCollider>> detectableParts;
    nh::Vector3 direction; // the last ray's direction

    // True when every ray meets a wall, or there are no parts; false as soon as one part is in the clear.
    bool WallBetweenAttackerAndTarget();
};

} // namespace Humanoid

namespace GraphTasks {

// The graph's view of the attack wall check on the agent.
class KillerWallBetweenAttackerAndTarget : public nh::ConditionTask {
public:
    nh::Param<nh::Ref<Humanoid::AttackWallCheck>> attackWallCheck;

protected:
    bool OnCheck() override;
};

} // namespace GraphTasks
