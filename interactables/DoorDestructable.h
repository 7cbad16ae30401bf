#pragma once

#include "interactables/Destructable.h"

namespace nh {
class Rigidbody;
} // namespace nh

namespace OrsolinClone {
class MoveInteractable;
} // namespace OrsolinClone

// A breakable panel of a door: breaking it unlocks "Shortcut", frees the parent's door to move and
// knocks it with a small explosion force.
class DoorDestructable : public Destructable {
public:
    nh::Ref<OrsolinClone::MoveInteractable> door;
    nh::Ref<nh::Rigidbody> rb;

    void DestructableLoad(bool destroyed) override;
    void Damage(nh::Collider* hit, float damage, nh::Vector3 hitPoint) override;

protected:
    void Start() override;

private:
    OrsolinClone::MoveInteractable* FindDoor() const;
};
