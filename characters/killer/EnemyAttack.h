#pragma once

#include <vector>

#include "core/audio/AudioSourceRandom.h"
#include "engine/base/Vector3.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/Ref.h"
#include "engine/physics/PhysicsTypes.h"

namespace nh {
class NavMeshAgent;
class Rigidbody;
class Transform;
} // namespace nh

namespace OrsolinClone {
class Inventory;
class ItemInteractable;
} // namespace OrsolinClone

namespace Humanoid {

// What the killer's graph and attack animations call on the killer: the lunge test and push, the hand
// over between navigation and physics for a lunge, a damage trigger, the attack sound, and checks on
// what the player holds.
class EnemyAttack : public nh::Component {
public:
    nh::Ref<nh::Rigidbody> rb;
    uint32_t blockingLayers = nh::LayerMask::DefaultRaycastLayers;
    nh::Ref<nh::NavMeshAgent> agent;
    nh::Ref<nh::Transform> debugTarget;
    nh::Ref<nh::GameObject> damageTrigger;
    nh::Ref<AudioSourceRandom> audioSourceRandom;
    nh::Ref<OrsolinClone::ItemInteractable> knife;
    nh::Ref<OrsolinClone::ItemInteractable> gun;
    nh::Ref<OrsolinClone::Inventory> playerInventory;

    // True only when the line from the killer to the target first meets a collider tagged "Player"
    // nearer than lungeDistance.
    bool LungeCheck(nh::Transform* target, nh::Vector3 originOffset, nh::Vector3 targetOffset, float lungeDistance);
    // One impulse towards the target, lungeHeight upwards.
    void LungeAttack(nh::Transform* target, float lungePower, float lungeHeight);
    // True: navigation drives the body (kinematic). False: physics takes over for the lunge.
    void NavMeshToggle(bool toggle);
    void DamageTriggerOn();
    void DamageTriggerOff();
    void PlayAttackSound();
    bool CheckIfHoldingKnife() const;
    bool CheckIfHoldingGun() const;
    // Appends the additions, then keeps the first of each transform, in order.
    static void AddListToList(std::vector<nh::Transform*>& mainList, const std::vector<nh::Transform*>& additions);

protected:
    void Awake() override;
};

} // namespace Humanoid
