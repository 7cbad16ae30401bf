#pragma once

#include "engine/object/World.h"

// The developer overlay's cheats that other parts honour, per world: the player's health ignores damage
// while `godMode` is set, so no hit can kill in the frame before the overlay tops the health up.
class DebugCheats final : public nh::WorldService {
public:
    static DebugCheats& Of(nh::World& world) { return world.Service<DebugCheats>(); }
    explicit DebugCheats(nh::World&) {}

    bool godMode = false;
};

// What the overlay needs of the player's health (fpsHealth implements it); core finds it on the player.
class DebugPlayerHealth {
public:
    virtual ~DebugPlayerHealth() = default;
    virtual void SetHealth(float newHealth) = 0;
};
