/*
 * Sends an item that reaches this volume back to respawnPoint, whether through trigger overlap or
 * solid contact. Both callbacks return early for an object without ItemInteractable or while
 * respawnPoint is unset, and MoveToRespawn relies on that because it uses the point without a
 * test.
 */
#include "world/respawn/ItemDropReset.h"

#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/reflect/TypeRegistry.h"
#include "interactables/ItemInteractable.h"

NH_REGISTER(ItemDropReset, "ItemDropReset").Field("respawnPoint", &ItemDropReset::respawnPoint);

void ItemDropReset::OnTriggerEnter(nh::Collider& other) {
    auto* item = other.gameObject().GetComponent<OrsolinClone::ItemInteractable>();
    if (!item || !respawnPoint) return;
    MoveToRespawn(item->transform());
    // Called after the move, so that the glide starts at the respawn point and not where the item
    // fell.
    item->ForceTweenDrop();
}

void ItemDropReset::OnCollisionEnter(const nh::Collision& collision) {
    nh::Transform* struck = collision.transform();
    if (!struck || !struck->gameObject().GetComponent<OrsolinClone::ItemInteractable>() || !respawnPoint) return;
    MoveToRespawn(*struck);
}

void ItemDropReset::MoveToRespawn(nh::Transform& item) {
    // The item keeps its parent: only its position changes.
    item.SetPosition(respawnPoint->position());
}
