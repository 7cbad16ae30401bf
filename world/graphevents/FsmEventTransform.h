#pragma once

#include <string>

#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace nh {
class GraphOwner;
class Transform;
} // namespace nh

// Lets a scene event send the graph event `eventName` carrying the transform `target` (a point, an
// object) to the graph of `fsmOwner`, this component as the sender.
class FsmEventTransform : public nh::Component {
public:
    nh::Ref<nh::GraphOwner> fsmOwner;
    std::string eventName;
    nh::Ref<nh::Transform> target;

    // Handled before this returns; nothing happens without an owner. An empty target is sent as empty.
    void SendEventToFsm();
};
