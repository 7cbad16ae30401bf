#pragma once

#include <vector>

#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/object/Transform.h"
#include "engine/physics/ContactListener.h"

// A volume where a freed captive is rescued: it is given the next standing spot (in turn, starting
// over after the last) and sent to Saved, once per captive. A zone without spots still rescues; the
// captive's marker then stays where it is.
class VictimSafeZone : public nh::Component, public nh::ContactListener {
public:
    int currentSafePosition = 0;
    std::vector<nh::Ref<nh::Transform>> positions;

    void OnTriggerEnter(nh::Collider& other) override;
};
