#pragma once

#include <string>
#include <vector>

#include "core/tables/Tags.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/physics/ContactListener.h"
#include "engine/reflect/SceneEvent.h"

namespace nh {
class GraphOwner;
}

// Branches on a state-machine graph's current state when a collider tagged `collideTag` enters:
// `successEvents` when the innermost current state is named in `statesToTrigger`, else `failedEvents`.
// With no graph to check, any entry fails.
class CheckFSMStateTrigger : public nh::Component, public nh::ContactListener {
public:
    nh::Ref<nh::GraphOwner> fsmToCheck;
    std::vector<std::string> statesToTrigger;
    Tags::Type collideTag = Tags::Type::Player;
    nh::SceneEvent successEvents;
    nh::SceneEvent failedEvents;

    void OnTriggerEnter(nh::Collider& other) override { Check(&other); }
    // The entry logic, for a collider that may be missing.
    void Check(nh::Collider* other);
};
