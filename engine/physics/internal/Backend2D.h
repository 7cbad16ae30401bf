#pragma once

namespace nh::detail {

// Box2D side of a physics world: stepped on the same fixed step, after the 3D simulation.
class Backend2D {
public:
    virtual ~Backend2D() = default;
    virtual void Step(float dt) = 0;
    virtual void Deliver() = 0;
};

} // namespace nh::detail
