#pragma once

#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/physics/ContactListener.h"

namespace nh {
class Transform;
}

// A volume that followers do not pass: a following captive walking in is sent on to `destination` and
// stays in the player's follower list, so the next command releases it.
class FollowerStopper : public nh::Component, public nh::ContactListener {
public:
    nh::Ref<nh::Transform> destination;

    void OnTriggerEnter(nh::Collider& other) override;
};
