/*
 * Switches a lamp and its linked counterpart off together when a hit uses up the lamp's hit
 * points, and handles the same state when it is loaded. The `damaged` flag ties these paths
 * together, since Damage and OnEnable both check it first.
 */
#include "interactables/LightDestructable.h"

#include "engine/base/Log.h"
#include "engine/object/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/TypeRegistry.h"

NH_REGISTER(LightDestructable, "LightDestructable")
    .Base<Destructable>()
    .Field("Counterpart", &LightDestructable::Counterpart)
    .Op("SetCounterpartForBoth", &LightDestructable::SetCounterpartForBoth);

void LightDestructable::Setup() {
    // Damage accepts hits on this box collider alone; without one, every hit is ignored.
    collider = gameObject().GetComponent<nh::BoxCollider>();
    Destructable::Setup();
}

void LightDestructable::OnEnable() {
    // A destroyed lamp that something enables again switches itself straight off and skips the
    // base set-up.
    if (damaged) {
        gameObject().SetActive(false);
        return;
    }
    Destructable::OnEnable();
}

void LightDestructable::Damage(nh::Collider* hit, float damage, nh::Vector3 hitPoint) {
    if (!hit || hit != collider.Get() || damaged) return;
    Destructable::Damage(hit, damage, hitPoint);
    if (totalHP > 0) return;
    if (LightDestructable* other = Counterpart.Get()) {
        // Set before switching off, so that enabling the counterpart later cannot bring it back.
        other->damaged = true;
        other->gameObject().SetActive(false);
    }
    gameObject().SetActive(false);
}

void LightDestructable::DestructableLoad(bool destroyed) {
    if (LightDestructable* other = Counterpart.Get()) other->damaged = destroyed;
    Destructable::DestructableLoad(destroyed);
    if (destroyed) gameObject().SetActive(false);
}

void LightDestructable::SetCounterpartForBoth(nh::GameObject* other) {
    LightDestructable* lamp = other ? other->GetComponent<LightDestructable>() : nullptr;
    if (!lamp) {
        nh::Log::Warning("LightDestructable on \"", gameObject().name(),
                         "\": SetCounterpartForBoth needs an object with a LightDestructable");
        return;
    }
    Counterpart = lamp;
    lamp->Counterpart = this;
}
