#pragma once

#include <vector>

#include "engine/base/Vector3.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/physics/ContactListener.h"

namespace nh {
class Rigidbody;
class Transform;
} // namespace nh

namespace OrsolinClone {
class ItemInteractable;
}

// A volume off the playable map that catches whatever fell out of the level. Every physics step in
// which a body stays in it (or keeps touching its solid collider), the body is frozen (kinematic, no
// gravity) and parked under respawnPoint: an item at the point itself, so the player finds it there,
// anything else 200 m above it, out of the way. SetToBunker moves the point to the bunker for good.
class ItemOffMapTracker : public nh::Component, public nh::ContactListener {
public:
    std::vector<nh::Ref<OrsolinClone::ItemInteractable>> itemList; // kept for scene data; not read
    std::vector<nh::Ref<nh::Rigidbody>> rbList;
    std::vector<nh::Vector3> originPos; // where each body of rbList was at wake; not read afterwards
    nh::Ref<nh::Transform> respawnPoint;
    nh::Ref<nh::Transform> bunkerRespawnPoint;
    nh::Ref<nh::Transform> houseRespawnPoint; // kept for scene data; not read
    bool inBunker = false;

    static constexpr nh::Vector3 ParkedBodyOffset{0, 200, 0};

    void SetToBunker();

    void OnTriggerStay(nh::Collider& other) override;
    void OnCollisionStay(const nh::Collision& collision) override;

protected:
    void Awake() override;

private:
    void Park(nh::GameObject& caught);
};
