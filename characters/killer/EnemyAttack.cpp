/*
 * Tests for and carries out the killer's lunge, and answers small calls for damage, sound and what
 * the player holds. In a lunge the LungeCheck task measures the distance and the line of sight.
 * The LungeAttack task then hands the body to physics, turns it, pushes it and waits out the air
 * time. Its OnStop gives the body back to navigation. NavMeshToggle is the hinge of this, and it
 * remembers the body's earlier kind between the two calls.
 */
#include "characters/killer/EnemyAttack.h"

#include <algorithm>

#include "characters/Motor2d.h"
#include "engine/base/Quaternion.h"
#include "engine/base/Vector2.h"
#include "engine/graph/TaskRegistry.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"
#include "interactables/ItemInteractable.h"
#include "player/Inventory.h"

namespace Humanoid {

NH_REGISTER(EnemyAttack, "EnemyAttack")
    .Field("rb", &EnemyAttack::rb)
    .Field("blockingLayers", &EnemyAttack::blockingLayers)
    .Field("agent", &EnemyAttack::agent)
    .Field("debugTarget", &EnemyAttack::debugTarget)
    .Field("damageTrigger", &EnemyAttack::damageTrigger)
    .Field("audioSourceRandom", &EnemyAttack::audioSourceRandom)
    .Field("knife", &EnemyAttack::knife)
    .Field("gun", &EnemyAttack::gun)
    .Field("playerInventory", &EnemyAttack::playerInventory)
    .Op("NavMeshToggle", &EnemyAttack::NavMeshToggle)
    .Op("DamageTriggerOn", &EnemyAttack::DamageTriggerOn)
    .Op("DamageTriggerOff", &EnemyAttack::DamageTriggerOff)
    .Op("PlayAttackSound", &EnemyAttack::PlayAttackSound);

// References that are already set win; empty ones are filled from the killer's own object.
void EnemyAttack::Awake() {
    if (!rb.Get()) rb = gameObject().GetComponent<nh::Rigidbody>();
    if (!agent.Get()) agent = gameObject().GetComponent<nh::NavMeshAgent>();
}

bool EnemyAttack::LungeCheck(nh::Transform* target, nh::Vector3 originOffset, nh::Vector3 targetOffset,
                             float lungeDistance) {
    if (!target) return false;
    nh::RaycastHit hit;
    // A line that meets nothing is a failure, so the player's collider has to be on blockingLayers
    // for the test to succeed. A wall in front is met first and then fails the tag test.
    if (!nh::Physics::Linecast(transform().position() + originOffset, target->position() + targetOffset, hit,
                               blockingLayers))
        return false;
    // The distance counts from the offset start point and the limit is excluded: with
    // lungeDistance 3, a hit at 2.9 passes and one at 3 does not.
    return hit.collider->gameObject().CompareTag("Player") && hit.distance < lungeDistance;
}

void EnemyAttack::LungeAttack(nh::Transform* target, float lungePower, float lungeHeight) {
    nh::Rigidbody* body = rb.Get();
    if (!target || !body) return;
    const nh::Vector3 offset = target->position() - transform().position();
    // The direction is a unit vector in three dimensions whose height is then dropped. A target 3
    // ahead and 4 up gives 0.6 along the ground, so a lungePower of 10 pushes 6 forward. A target
    // on the same spot gives no direction and leaves just the upward push.
    const nh::Vector3 d = offset.magnitude() < 0.00001f ? nh::Vector3::zero() : offset.normalized();
    body->AddForce({d.x * lungePower, lungeHeight, d.z * lungePower}, nh::ForceMode::Impulse);
}

void EnemyAttack::NavMeshToggle(bool toggle) {
    nh::Rigidbody* body = rb.Get();
    nh::NavMeshAgent* nav = agent.Get();
    // The motor's root motion would set the body's velocity every frame it stands on the ground and
    // stop a lunge dead: it lets go of the body while physics has it.
    if (Motor2d* motor = gameObject().GetComponent<Motor2d>()) motor->physicsDriven = !toggle;
    if (toggle) {
        if (body && handedOver_) body->SetIsKinematic(wasKinematic_);
        handedOver_ = false;
        if (nav) nav->SetEnabled(true);
        return;
    }
    if (nav) {
        nav->SetIsStopped(false);
        nav->SetEnabled(false);
    }
    if (body) {
        // Recorded on the first hand-over alone: a second false in a row would read the dynamic
        // state set below and lose the body's original kind.
        if (!handedOver_) wasKinematic_ = body->isKinematic();
        handedOver_ = true;
        body->SetIsKinematic(false);
    }
}

void EnemyAttack::DamageTriggerOn() {
    if (nh::GameObject* trigger = damageTrigger.Get()) trigger->SetActive(true);
}

void EnemyAttack::DamageTriggerOff() {
    if (nh::GameObject* trigger = damageTrigger.Get()) trigger->SetActive(false);
}

void EnemyAttack::PlayAttackSound() {
    if (AudioSourceRandom* audio = audioSourceRandom.Get()) audio->PlayRandom();
}

bool EnemyAttack::CheckIfHoldingKnife() const {
    const OrsolinClone::Inventory* inventory = playerInventory.Get();
    // The test on knife matters: with no knife assigned and nothing equipped, both sides would be
    // null and compare equal. The gun check below does the same.
    return inventory && knife.Get() && inventory->EquippedItem.Get() == knife.Get();
}

bool EnemyAttack::CheckIfHoldingGun() const {
    const OrsolinClone::Inventory* inventory = playerInventory.Get();
    return inventory && gun.Get() && inventory->EquippedItem.Get() == gun.Get();
}

// Duplicates already in mainList go too: A, B, A with B, C added becomes A, B, C. The search is
// linear for each entry, so it suits short lists.
void EnemyAttack::AddListToList(std::vector<nh::Transform*>& mainList, const std::vector<nh::Transform*>& additions) {
    mainList.insert(mainList.end(), additions.begin(), additions.end());
    std::vector<nh::Transform*> kept;
    for (nh::Transform* t : mainList)
        if (std::find(kept.begin(), kept.end(), t) == kept.end()) kept.push_back(t);
    mainList = std::move(kept);
}

} // namespace Humanoid

namespace GraphTasks {

bool LungeCheck::OnCheck() {
    nh::Transform* aim = target.value().Get();
    // The default minDistance of 0 turns this test off, as no distance is below 0. A missing
    // target falls through to the component's own check, which refuses it.
    if (aim && nh::Vector3::Distance(agent()->transform().position(), aim->position()) < minDistance.value())
        return false;
    return agent()->LungeCheck(aim, originOffset.value(), targetOffset.value(), lungeDistance.value());
}

void LungeAttack::OnExecute() {
    Humanoid::EnemyAttack& attack = *agent();
    nh::Transform* aim = target.value().Get();
    // Comes before the push, because the impulse needs a dynamic body.
    attack.NavMeshToggle(false);
    // The killer leaps from a standstill, the way it faces, blade first: what is left of its walk (on a
    // path that may bend away from the target) does not carry into the leap.
    if (nh::Rigidbody* body = attack.rb.Get()) body->SetVelocity({0, body->velocity().y, 0});
    if (aim) {
        const nh::Vector3 to = aim->position() - attack.transform().position();
        // Within a millimetre on the ground (0.001 squared is 1e-6) there is no usable direction
        // to look in, so the killer keeps its facing. Height is left out to keep it upright.
        if (nh::Vector2{to.x, to.z}.sqrMagnitude() > 1e-6f)
            attack.transform().SetRotation(nh::Quaternion::LookRotation({to.x, 0, to.z}));
    }
    attack.LungeAttack(aim, lungePower.value(), lungeHeight.value());
    // Checked at once, so an airTime of 0 ends the task without waiting for another update.
    OnUpdate();
}

void LungeAttack::OnUpdate() {
    if (elapsedTime() >= airTime.value()) EndAction(true);
}

// The one place in the task that gives the body back, so the interrupted flag is ignored: both
// kinds of ending need it.
void LungeAttack::OnStop(bool) {
    if (Humanoid::EnemyAttack* attack = agent()) attack->NavMeshToggle(true);
}

NH_REGISTER_TASKS(EnemyAttackLunge) {
    const nh::VarType transform{nh::VarKind::Component, nh::VarKind::None, "Transform"};
    nh::TaskRegistry::Condition<LungeCheck>("LungeCheck")
        .Param("target", &LungeCheck::target, transform)
        .Param("originOffset", &LungeCheck::originOffset)
        .Param("targetOffset", &LungeCheck::targetOffset)
        .Param("lungeDistance", &LungeCheck::lungeDistance)
        .Param("minDistance", &LungeCheck::minDistance);
    nh::TaskRegistry::Action<LungeAttack>("LungeAttack")
        .Param("target", &LungeAttack::target, transform)
        .Param("lungePower", &LungeAttack::lungePower)
        .Param("lungeHeight", &LungeAttack::lungeHeight)
        .Param("airTime", &LungeAttack::airTime);
}

} // namespace GraphTasks
