#pragma once

#include "interactables/Destructable.h"

namespace nh {
class GameObject;
} // namespace nh

// A lamp that is gone once shot, together with its linked counterpart (the fitting and its glow, say).
class LightDestructable : public Destructable {
public:
    nh::Ref<LightDestructable> Counterpart;

    void Setup() override;
    void DestructableLoad(bool destroyed) override;
    void Damage(nh::Collider* hit, float damage, nh::Vector3 hitPoint) override;
    // Links this lamp and the one on `other` to each other.
    void SetCounterpartForBoth(nh::GameObject* other);

protected:
    void OnEnable() override;
};
