#pragma once

#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/physics/ContactListener.h"

namespace nh {
class Transform;
} // namespace nh

// A volume that sends carried items that fall into it back to respawnPoint: an item whose collider
// enters the volume's trigger is moved there and glides down to the floor below; an item that strikes
// the volume's solid collider is moved there and left to fall. Anything that is not an item passes.
class ItemDropReset : public nh::Component, public nh::ContactListener {
public:
    nh::Ref<nh::Transform> respawnPoint;

    void OnTriggerEnter(nh::Collider& other) override;
    void OnCollisionEnter(const nh::Collision& collision) override;

private:
    // Puts `item` at the respawn point, keeping its parent.
    void MoveToRespawn(nh::Transform& item);
};
