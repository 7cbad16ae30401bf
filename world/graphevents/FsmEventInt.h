#pragma once

#include <string>

#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace nh {
class GraphOwner;
}

// Lets a scene event (a button, an animation event, a trigger) send the graph event `eventName`
// carrying the whole number `value` to the graph of `fsmOwner`, this component as the sender.
class FsmEventInt : public nh::Component {
public:
    nh::Ref<nh::GraphOwner> fsmOwner;
    std::string eventName;
    int value = 0;

    // Handled before this returns; nothing happens without an owner.
    void SendEventToFsm();
};
