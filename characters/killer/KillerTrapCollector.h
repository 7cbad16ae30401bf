#pragma once

#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/physics/ContactListener.h"

namespace OrsolinClone {
class SafeBearTrapInteractable;
}

// On the killer's collector volume: a safe trap lying unset where the killer walks (an item on the layer
// "SearchPt") vanishes, unless it is marked to be spared.
class KillerTrapCollector : public nh::Component, public nh::ContactListener {
public:
    nh::Ref<OrsolinClone::SafeBearTrapInteractable> foundTrap; // the last trap met

    void OnTriggerEnter(nh::Collider& other) override;
};
