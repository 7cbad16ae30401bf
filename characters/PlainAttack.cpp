/*
 * Deals one melee hit by raising the shared damage event, after checking the distance between
 * agent and target.
 */
#include "characters/PlainAttack.h"

#include "core/hub/Message.h"
#include "engine/graph/TaskRegistry.h"
#include "engine/object/GameObject.h"

namespace GraphTasks {

void PlainAttack::OnExecute() {
    nh::Transform* target = Target.value().Get();
    nh::GameObject* agent = agentObject();
    if (target && agent) {
        const nh::Vector3 from = agent->transform().position();
        const nh::Vector3 to = target->position();
        // Reach is inclusive: at 2, a target exactly 2 away is hit. The hit point lies 1 above the
        // target's origin, and the direction points from the target back to the agent.
        if (nh::Vector3::Distance(from, to) <= reach.value() &&
            Message::HumanoidEvents::SpecialDamageEvent.HasHandlers())
            Message::HumanoidEvents::SpecialDamageEvent.Raise(
                target, to + nh::Vector3{0, 1, 0}, (from - to).normalized(), damage.value(), DamageType::NormalHit);
    }
    // Reports success on a miss too.
    EndAction(true);
}

NH_REGISTER_TASKS(PlainAttack) {
    nh::TaskRegistry::Action<PlainAttack>("PlainAttack")
        .Param("Target", &PlainAttack::Target, {nh::VarKind::Component, nh::VarKind::None, "Transform"})
        .Param("damage", &PlainAttack::damage)
        .Param("reach", &PlainAttack::reach);
}

} // namespace GraphTasks
