#pragma once

#include <vector>

#include "core/audio/AudioSourceRandom.h"
#include "engine/base/Vector3.h"
#include "engine/graph/Task.h"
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
    // False: physics takes over for the lunge (the agent off, the body dynamic, the motor's root motion
    // off). True: navigation drives the body again: the agent on, the motor's root motion on and the
    // body as it was when it was handed over (the motor walks a dynamic body by its velocity, so a
    // walker's body stays dynamic); a body never handed over keeps its kind.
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

private:
    bool handedOver_ = false;
    bool wasKinematic_ = true;
};

} // namespace Humanoid

namespace GraphTasks {

// The lunge test of the agent's EnemyAttack: the target (the player) is first on the line from the
// killer and nearer than lungeDistance. A target standing nearer than minDistance (straight, feet to
// feet) is within reach of a plain swing and gets no lunge.
class LungeCheck : public nh::ConditionTaskOf<Humanoid::EnemyAttack> {
public:
    nh::Param<nh::Ref<nh::Transform>> target;
    nh::Param<nh::Vector3> originOffset;
    nh::Param<nh::Vector3> targetOffset;
    nh::Param<float> lungeDistance{3};
    nh::Param<float> minDistance{0};

protected:
    bool OnCheck() override;
};

// A whole lunge of the agent's EnemyAttack: physics takes the body (NavMeshToggle false), the agent
// turns to face the target and gets the lunge push from a standstill; airTime seconds later, or as
// soon as the graph leaves the task, navigation takes the body back (NavMeshToggle true) and the task
// ends.
class LungeAttack : public nh::ActionTaskOf<Humanoid::EnemyAttack> {
public:
    nh::Param<nh::Ref<nh::Transform>> target;
    nh::Param<float> lungePower;
    nh::Param<float> lungeHeight;
    nh::Param<float> airTime{0.8f};

protected:
    void OnExecute() override;
    void OnUpdate() override;
    void OnStop(bool interrupted) override;
};

} // namespace GraphTasks
