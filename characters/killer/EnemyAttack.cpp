#include "characters/killer/EnemyAttack.h"

#include <algorithm>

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

void EnemyAttack::Awake() {
    if (!rb.Get()) rb = gameObject().GetComponent<nh::Rigidbody>();
    if (!agent.Get()) agent = gameObject().GetComponent<nh::NavMeshAgent>();
}

bool EnemyAttack::LungeCheck(nh::Transform* target, nh::Vector3 originOffset, nh::Vector3 targetOffset,
                             float lungeDistance) {
    if (!target) return false;
    nh::RaycastHit hit;
    if (!nh::Physics::Linecast(transform().position() + originOffset, target->position() + targetOffset, hit,
                               blockingLayers))
        return false;
    return hit.collider->gameObject().CompareTag("Player") && hit.distance < lungeDistance;
}

void EnemyAttack::LungeAttack(nh::Transform* target, float lungePower, float lungeHeight) {
    nh::Rigidbody* body = rb.Get();
    if (!target || !body) return;
    const nh::Vector3 offset = target->position() - transform().position();
    const nh::Vector3 d = offset.magnitude() < 0.00001f ? nh::Vector3::zero() : offset.normalized();
    body->AddForce({d.x * lungePower, lungeHeight, d.z * lungePower}, nh::ForceMode::Impulse);
}

void EnemyAttack::NavMeshToggle(bool toggle) {
    nh::Rigidbody* body = rb.Get();
    nh::NavMeshAgent* nav = agent.Get();
    if (toggle) {
        if (body) body->SetIsKinematic(true);
        if (nav) nav->SetEnabled(true);
        return;
    }
    if (nav) {
        nav->SetIsStopped(false);
        nav->SetEnabled(false);
    }
    if (body) body->SetIsKinematic(false);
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
    return inventory && knife.Get() && inventory->EquippedItem.Get() == knife.Get();
}

bool EnemyAttack::CheckIfHoldingGun() const {
    const OrsolinClone::Inventory* inventory = playerInventory.Get();
    return inventory && gun.Get() && inventory->EquippedItem.Get() == gun.Get();
}

void EnemyAttack::AddListToList(std::vector<nh::Transform*>& mainList, const std::vector<nh::Transform*>& additions) {
    mainList.insert(mainList.end(), additions.begin(), additions.end());
    std::vector<nh::Transform*> kept;
    for (nh::Transform* t : mainList)
        if (std::find(kept.begin(), kept.end(), t) == kept.end()) kept.push_back(t);
    mainList = std::move(kept);
}

} // namespace Humanoid
