#pragma once

#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace nh {
class GameObject;
}

// Squashes an insect under a mouse click: when the left button goes down over a collider on this
// object (through the main camera; at the screen's centre while the cursor is locked), `Bug` hides
// and `splat` shows.
class BugClick : public nh::Component {
public:
    nh::Ref<nh::GameObject> splat;
    nh::Ref<nh::GameObject> Bug;

    void OnMouseDown();

protected:
    void Update() override;
};
