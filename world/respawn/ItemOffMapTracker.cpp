/*
 * Catches rigid bodies that linger in the volume and parks them under the current respawn point.
 * Both stay callbacks lead to Park, which does its whole work again at each call, so a body still
 * in contact is put back each time. SetToBunker changes the point for later calls and does not
 * move bodies parked earlier.
 */
#include "world/respawn/ItemOffMapTracker.h"

#include "engine/base/Log.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"
#include "interactables/ItemInteractable.h"

NH_REGISTER(ItemOffMapTracker, "ItemOffMapTracker")
    .Field("itemList", &ItemOffMapTracker::itemList)
    .Field("rbList", &ItemOffMapTracker::rbList)
    .Field("originPos", &ItemOffMapTracker::originPos)
    .Field("respawnPoint", &ItemOffMapTracker::respawnPoint)
    .Field("bunkerRespawnPoint", &ItemOffMapTracker::bunkerRespawnPoint)
    .Field("houseRespawnPoint", &ItemOffMapTracker::houseRespawnPoint)
    .Field("inBunker", &ItemOffMapTracker::inBunker)
    .Op("SetToBunker", &ItemOffMapTracker::SetToBunker);

void ItemOffMapTracker::Awake() {
    originPos.clear();
    // An empty reference still pushes a zero vector, so originPos[i] keeps matching rbList[i].
    for (const nh::Ref<nh::Rigidbody>& ref : rbList) {
        const nh::Rigidbody* body = ref.Get();
        originPos.push_back(body ? body->transform().position() : nh::Vector3::zero());
    }
}

void ItemOffMapTracker::SetToBunker() {
    respawnPoint = bunkerRespawnPoint;
    inBunker = true;
}

void ItemOffMapTracker::OnTriggerStay(nh::Collider& other) { Park(other.gameObject()); }

void ItemOffMapTracker::OnCollisionStay(const nh::Collision& collision) {
    if (nh::GameObject* caught = collision.gameObject()) Park(*caught);
}

void ItemOffMapTracker::Park(nh::GameObject& caught) {
    auto* body = caught.GetComponent<nh::Rigidbody>();
    if (!body) return;
    nh::Transform* point = respawnPoint.Get();
    // Tested before the body is changed: without a point it keeps its physics and its parent.
    if (!point) {
        nh::Log::Warning("ItemOffMapTracker on ", gameObject().name(), ": no respawn point for ", caught.name());
        return;
    }
    body->SetIsKinematic(true);
    body->SetUseGravity(false);
    // The parent is set first because the local position is measured from it: zero is the point
    // itself, (0, 200, 0) lies along the point's own y axis.
    caught.transform().SetParent(point, true);
    const bool item = caught.GetComponent<OrsolinClone::ItemInteractable>() != nullptr;
    caught.transform().SetLocalPosition(item ? nh::Vector3::zero() : ParkedBodyOffset);
}
