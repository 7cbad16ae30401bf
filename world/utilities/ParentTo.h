#pragma once

#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace nh {
class Transform;
}

// Moves the object under `Parent` whenever it is enabled, keeping its world placement, and says so in
// the log; without a parent it only logs.
class ParentTo : public nh::Component {
public:
    nh::Ref<nh::Transform> Parent;

protected:
    void OnEnable() override;
};
