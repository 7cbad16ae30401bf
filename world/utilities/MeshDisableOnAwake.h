#pragma once

#include "engine/object/Component.h"

// Switches the object's mesh renderer off at wake: the mesh shows where a volume is while it is laid
// out, never in play.
class MeshDisableOnAwake : public nh::Component {
protected:
    void Awake() override;
};
