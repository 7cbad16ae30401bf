/*
 * Lets a breakable panel release the door that is its parent object. On a hit the base class does
 * its damage work first, and once the hit points are used up the door is freed and pushed. Loading
 * a broken panel frees the door again, without the push or the achievement.
 */
#include "interactables/DoorDestructable.h"

#include "core/achievements/AchievementManager.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"
#include "interactables/MoveInteractable.h"

NH_REGISTER(DoorDestructable, "DoorDestructable")
    .Base<Destructable>()
    .Field("door", &DoorDestructable::door)
    .Field("rb", &DoorDestructable::rb);

OrsolinClone::MoveInteractable* DoorDestructable::FindDoor() const {
    nh::GameObject* parent = gameObject().Parent();
    return parent ? parent->GetComponent<OrsolinClone::MoveInteractable>() : nullptr;
}

void DoorDestructable::Start() {
    // Replaces whatever the scene put in this field, even with null when there is no parent.
    door = FindDoor();
    nh::GameObject* parent = gameObject().Parent();
    rb = parent ? parent->GetComponent<nh::Rigidbody>() : nullptr;
    Setup();
}

void DoorDestructable::Damage(nh::Collider* hit, float damage, nh::Vector3 hitPoint) {
    // A panel already broken stops here, so later hits cannot push the door again.
    if (!hit || hit != collider.Get() || damaged) return;
    Destructable::Damage(hit, damage, hitPoint);
    OrsolinClone::MoveInteractable* moving = door.Get();
    // Read after the base call, so this is what the current hit left.
    if (totalHP > 0 || !moving) return;
    if (AchievementManager* achievements = AchievementManager::instance.Get())
        achievements->UnlockAchievement("Shortcut");
    moving->SetCanMove(true);
    if (nh::Rigidbody* body = rb.Get()) body->AddExplosionForce(0.25f, transform().position(), 0.25f);
}

void DoorDestructable::DestructableLoad(bool destroyed) {
    Destructable::DestructableLoad(destroyed);
    // A load may come before Start has looked for the door.
    if (!door) door = FindDoor();
    OrsolinClone::MoveInteractable* moving = door.Get();
    if (!moving || !damaged) return;
    moving->Setup();
    moving->SetCanMove(true);
}
