/*
 * Casts a ray per body part against the wall layers and stops at the first one that hits nothing,
 * since one exposed part is enough for an attack to reach. The graph condition finds the
 * component, through its parameter or on the agent, and passes the answer on.
 */
#include "characters/killer/AttackWallCheck.h"

#include <algorithm>

#include "engine/graph/TaskRegistry.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/TypeRegistry.h"

namespace Humanoid {

NH_REGISTER(AttackWallCheck, "AttackWallCheck")
    .Field("wallsLayer", &AttackWallCheck::wallsLayer)
    .Field("range", &AttackWallCheck::range)
    .Field("from", &AttackWallCheck::from)
    .Field("detectableParts", &AttackWallCheck::detectableParts);

bool AttackWallCheck::WallBetweenAttackerAndTarget() {
    nh::Transform* origin = from.Get() ? from.Get() : &transform();
    const nh::Vector3 start = origin->position();
    for (const nh::Ref<nh::SphereCollider>& ref : detectableParts) {
        nh::SphereCollider* part = ref.Get();
        // Parts that are gone are skipped, so a list of nothing but dead references gives true,
        // like an empty one.
        if (!part) continue;
        // The collider's centre is in the part's local space and the ray needs it in world space.
        const nh::Vector3 centre = part->transform().TransformPoint(part->center());
        direction = centre - start;
        // With range 2, a part 1.5 away gets a ray of 1.5 and a part 5 away gets a ray of 2. The
        // far part therefore counts as in the clear unless a wall stands within the first 2.
        const float length = std::min(range, direction.magnitude());
        if (!nh::Physics::Raycast(start, direction.normalized(), length, wallsLayer)) return false;
    }
    return true;
}

} // namespace Humanoid

namespace GraphTasks {

bool KillerWallBetweenAttackerAndTarget::OnCheck() {
    Humanoid::AttackWallCheck* check = attackWallCheck.value().Get();
    if (!check && agentObject()) check = agentObject()->GetComponent<Humanoid::AttackWallCheck>();
    // Without a component the condition is false, the same answer as for no wall.
    return check && check->WallBetweenAttackerAndTarget();
}

NH_REGISTER_TASKS(KillerWallBetweenAttackerAndTarget) {
    nh::TaskRegistry::Condition<KillerWallBetweenAttackerAndTarget>("KillerWallBetweenAttackerAndTarget")
        .Param("attackWallCheck", &KillerWallBetweenAttackerAndTarget::attackWallCheck,
               {nh::VarKind::Component, nh::VarKind::None, "AttackWallCheck"});
}

} // namespace GraphTasks
