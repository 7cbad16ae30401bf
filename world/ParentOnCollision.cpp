/*
 * Attaches a tagged object on contact: the collision callback reparents it first, then changes its
 * layer and its rigid body.
 */
#include "world/ParentOnCollision.h"

#include "engine/base/Log.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"

NH_REGISTER(ParentOnCollision, "ParentOnCollision")
    .Field("tagOfCollider", &ParentOnCollision::tagOfCollider)
    .Field("changeLayerTo", &ParentOnCollision::changeLayerTo);

void ParentOnCollision::OnCollisionEnter(const nh::Collision& collision) {
    nh::Collider* other = collision.collider;
    if (!other || !other->gameObject().CompareTag(tagOfCollider)) return;
    nh::GameObject& caught = other->gameObject();
    caught.transform().SetParent(&transform(), false);
    // Zero means this object's origin only once the parent is set, so this follows SetParent.
    caught.transform().SetLocalPosition({0, 0, 0});
    const int layer = nh::LayerMask::NameToLayer(changeLayerTo);
    // An unknown layer name gives a negative number; the object then keeps its layer but is still
    // held.
    if (layer >= 0)
        caught.SetLayer(layer);
    else
        nh::Log::Warning("ParentOnCollision on ", gameObject().name(), ": no layer named '", changeLayerTo, "'");
    if (auto* body = caught.GetComponent<nh::Rigidbody>()) body->SetIsKinematic(true);
}
