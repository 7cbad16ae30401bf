#pragma once

#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/physics/ContactListener.h"

namespace nh {
class Transform;
}

// A volume the killer must not stay in (a spot it would stick in): while a collider tagged "Enemy" is
// inside, every physics step puts `character` (when unset, the enemy found inside) back at `warpPoint`.
class SlasherWarp : public nh::Component, public nh::ContactListener {
public:
    nh::Ref<nh::Transform> character;
    nh::Ref<nh::Transform> warpPoint;

    void WarpCharacter();
    void OnTriggerStay(nh::Collider& other) override;
};
