#pragma once

#include <vector>

#include "engine/object/World.h"

namespace nh {

class GameObject;

// Shatters an object into box fragments that fly apart. One shared instance per world: callers set
// `force` and `fragmentCount` just before each Shatter, so a setting never leaks from one caller to the
// next unnoticed. The object's own unit box (a primitive's shape, scaled and turned as the object is) is
// cut into a grid of cells, the longest sides cut most; the first `fragmentCount` cells become objects
// at the root of the scene, each with the object's first material, a box collider and a body pushed
// away from the object's centre. The object itself is deactivated, not destroyed, so references to it
// stay valid and its components can still answer.
class MeshFracture : public WorldService {
public:
    static MeshFracture& Of(World& world) { return world.Service<MeshFracture>(); }
    explicit MeshFracture(World&) {}

    float force = 10;       // explosion impulse at the centre, falling off to none at the outer corner
    int fragmentCount = 10; // fragments made; at least 1
    float fragmentMass = 0.1f;

    // The fragments made; none when the object is inactive already.
    std::vector<GameObject*> Shatter(GameObject& object);
};

} // namespace nh
