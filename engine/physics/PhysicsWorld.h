#pragma once

#include <memory>

#include "engine/object/World.h"
#include "engine/physics/PhysicsSettings.h"

namespace nh {

namespace detail {
class BulletWorld;
}

// The physics of one World, made on first use. It steps inside each fixed step and delivers trigger and
// contact callbacks right after; it goes away with its World.
class PhysicsWorld final : public WorldService {
public:
    static PhysicsWorld& Of(World& world) { return world.Service<PhysicsWorld>(); }
    ~PhysicsWorld() override;

    const PhysicsSettings& settings() const;
    void ApplySettings(const PhysicsSettings& settings);
    // One simulation step and its callbacks (the frame loop calls these through its hooks).
    void Simulate(float deltaSeconds);
    void DeliverCallbacks();
    void SyncTransforms();

private:
    friend class World;
    friend class detail::BulletWorld; // the components reach their world's Bullet side through it
    explicit PhysicsWorld(World& world);
    std::unique_ptr<detail::BulletWorld> impl_;
};

} // namespace nh
