#pragma once

#include <vector>

#include "engine/base/Vector3.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace nh {
class Collider;
class HitReaction;
} // namespace nh

// Sends hit reactions through the hub: along its own forward direction (the first collider within
// 100 m), or to a given collider, after a delay.
class HitReactionHit : public nh::Component {
public:
    void Hit(float force, float delay);
    void Hit(nh::Collider* collider, float force, float delay);
    // For scene events, which pass one value: a hit along forward, at once.
    void HitForward(float force) { Hit(force, 0); }
};

// Plays the hit reactions meant for its own rig: an event for one of the colliders of its solver's hit
// points (effector points first, then bone points) is passed to the solver; any other is ignored.
class HitReactionMediator : public nh::Component {
public:
    nh::Ref<nh::HitReaction> hitReaction;
    std::vector<nh::Ref<nh::Collider>> cachedColliders;

    void Hit(nh::Collider* collider, nh::Vector3 force, nh::Vector3 point);

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
};
