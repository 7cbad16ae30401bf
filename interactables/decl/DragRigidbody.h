#pragma once

#include "engine/object/Component.h"

namespace OrsolinClone {

// The player's dragging of doors and furniture, declared ahead of the movables: the look-at
// interaction enables it while a door to push is aimed at and ends a drag when Action is released.
// The movables complete it.
class DragRigidbody : public nh::Component {
public:
    virtual void ForceDefaultPhysics() {}
};

} // namespace OrsolinClone
