/*
 * Turns contacts into damage messages on the hub. Enter and stay contacts both go through Hit and
 * differ only in logging, while particle contacts have their own path; each path filters by tag,
 * raises the event with the current amount and type, and ends in WindDown. The delayed re-enable
 * in WindDown is what spaces out the repeated stay contacts.
 */
#include "player/DamageTrigger.h"

#include "core/hub/Message.h"
#include "engine/base/Log.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Scheduler.h"

namespace OrsolinClone {

NH_REGISTER(DamageTrigger, "DamageTrigger")
    .Field("damageAmount", &DamageTrigger::damageAmount)
    .Field("deactivate", &DamageTrigger::deactivate)
    .Field("windDown", &DamageTrigger::windDown)
    .Field("damageType", &DamageTrigger::damageType)
    .Field("collider", &DamageTrigger::collider)
    .Field("sphereCollider", &DamageTrigger::sphereCollider)
    .Field("capsuleCollider", &DamageTrigger::capsuleCollider)
    .Op("DamageAmountSet", &DamageTrigger::DamageAmountSet);

namespace {

const char* DamageTypeName(DamageType type) {
    switch (type) {
    case DamageType::NormalHit: return "NormalHit";
    case DamageType::FireHit: return "FireHit";
    case DamageType::FinalBattleHit: return "FinalBattleHit";
    }
    // Reached only by a value outside the enum; the log then still gets a printable text.
    return "?";
}

// Looks at the tag of the touched object itself, not at those of its parents.
bool Damageable(const nh::GameObject& object) { return object.CompareTag("Player") || object.CompareTag("Scenario"); }

} // namespace

void DamageTrigger::Start() { GetCollider(); }

void DamageTrigger::GetCollider() {
    nh::SphereCollider* sphere = GetComponent<nh::SphereCollider>();
    nh::CapsuleCollider* capsule = GetComponent<nh::CapsuleCollider>();
    if (sphere && capsule)
        collider = capsule;
    else
        collider = GetComponent<nh::Collider>();
}

void DamageTrigger::OnTriggerEnter(nh::Collider& other) { Hit(other, false); }

void DamageTrigger::OnTriggerStay(nh::Collider& other) { Hit(other, true); }

void DamageTrigger::Hit(nh::Collider& other, bool staying) {
    nh::GameObject& body = other.gameObject();
    if (!Damageable(body)) return;
    if (staying && body.CompareTag("Player")) {
        // A trigger at the root of the scene has no parent; its name is then logged as empty.
        nh::Transform* parent = transform().parent();
        nh::Log::Info(gameObject().name(), " _ ", parent ? parent->gameObject().name() : std::string(),
                      " Hit Damage Trigger", damageAmount, " _ ", DamageTypeName(damageType));
    }
    // The two vectors are the same for every hit, so a listener learns nothing about the contact
    // from them.
    Message::HumanoidEvents::SpecialDamageEvent.Raise(&body.transform(), nh::Vector3::one(), nh::Vector3::zero(),
                                                      damageAmount, damageType);
    if (deactivate) gameObject().SetActive(false);
    // Covers a contact that arrives while the reference is still empty, since WindDown does
    // nothing without a collider.
    if (!collider) GetCollider();
    WindDown();
}

void DamageTrigger::OnParticleCollision(nh::GameObject& other) {
    if (!Damageable(other)) return;
    nh::Log::Info("Hit Damage Trigger", damageAmount, " _ ", DamageTypeName(damageType));
    Message::HumanoidEvents::SpecialDamageEvent.Raise(&other.transform(), nh::Vector3::one(), nh::Vector3::zero(),
                                                      damageAmount, damageType);
    if (deactivate) gameObject().SetActive(false);
    // An emitter with no collider still damages; there is just nothing to switch off.
    WindDown();
}

// The collider is off for windDown seconds, so a body that stays inside is hit once per windDown.
void DamageTrigger::WindDown() {
    nh::Collider* volume = collider.Get();
    if (!volume) return;
    volume->SetEnabled(false);
    // Held weakly because the collider may be destroyed before windDown has passed.
    nh::Ref<nh::Collider> target(volume);
    nh::Scheduler::CallDelayed(windDown, [target] {
        if (nh::Collider* c = target.Get()) c->SetEnabled(true);
    });
}

} // namespace OrsolinClone
