#pragma once

#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/physics/ContactListener.h"
#include "player/decl/DamageType.h"

namespace nh {
class Collider;
class GameObject;
} // namespace nh

namespace OrsolinClone {

// A damage volume (fire, spikes) or a damaging particle emitter. A body tagged "Player" or "Scenario"
// touching it is hit through the hub; then the volume's collider is off for windDown seconds, so a body
// standing inside is hit once per windDown.
class DamageTrigger : public nh::Component, public nh::ContactListener {
public:
    float damageAmount = 100.0f;
    bool deactivate = false;
    float windDown = 1.0f;
    DamageType damageType = DamageType::NormalHit;
    nh::Ref<nh::Collider> collider;
    nh::Ref<nh::Collider> sphereCollider;  // kept for scene data; not read
    nh::Ref<nh::Collider> capsuleCollider; // kept for scene data; not read

    void DamageAmountSet(float amount) { damageAmount = amount; }
    // The capsule when the object has both a sphere and a capsule, else its first collider.
    void GetCollider();

    void OnTriggerEnter(nh::Collider& other) override;
    void OnTriggerStay(nh::Collider& other) override;
    // A particle of this emitter hit `other`. An emitter without a collider still damages; it just
    // has no collider to switch off.
    void OnParticleCollision(nh::GameObject& other);

protected:
    void Start() override;

private:
    void Hit(nh::Collider& other, bool staying);
    void WindDown();
};

} // namespace OrsolinClone
