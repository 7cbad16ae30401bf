#pragma once

#include "interactables/Destructable.h"

namespace nh {
class Rigidbody;
} // namespace nh

// A breakable panel of a door: breaking it unlocks "Shortcut", frees the door to move and knocks it
// with a small explosion force. The door is the parent's "MoveInteractable", reached by name through
// the registry.
class DoorDestructable : public Destructable {
public:
    nh::Ref<nh::Component> door;
    nh::Ref<nh::Rigidbody> rb;

    void DestructableLoad(bool destroyed) override;
    void Damage(nh::Collider* hit, float damage, nh::Vector3 hitPoint) override;

protected:
    void Start() override;

private:
    nh::Component* FindDoor() const;
};
