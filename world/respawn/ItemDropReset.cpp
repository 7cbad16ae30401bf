#include "world/respawn/ItemDropReset.h"

#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"
#include "interactables/ItemInteractable.h"

NH_REGISTER(ItemDropReset, "ItemDropReset").Field("respawnPoint", &ItemDropReset::respawnPoint);

void ItemDropReset::OnTriggerEnter(nh::Collider& other) {
    auto* item = other.gameObject().GetComponent<OrsolinClone::ItemInteractable>();
    if (!item || !respawnPoint) return;
    MoveToRespawn(item->transform());
    item->ForceTweenDrop();
}

void ItemDropReset::OnCollisionEnter(const nh::Collision& collision) {
    nh::Transform* struck = collision.transform();
    if (!struck || !struck->gameObject().GetComponent<OrsolinClone::ItemInteractable>() || !respawnPoint) return;
    MoveToRespawn(*struck);
}

void ItemDropReset::MoveToRespawn(nh::Transform& item) {
    item.SetPosition(respawnPoint->position());
    // A body that keeps the speed of a long fall would drive through the floor it lands on.
    if (auto* body = item.gameObject().GetComponent<nh::Rigidbody>(); body && !body->isKinematic()) {
        body->SetVelocity(nh::Vector3::zero());
        body->SetAngularVelocity(nh::Vector3::zero());
    }
}
