#pragma once

#include <string>

#include "engine/reflect/SceneEvent.h"
#include "interactables/Interactable.h"

namespace OrsolinClone {

// A pickup that is not carried: it announces a special item by its id ("Flashlight") and flies to the hand.
class PickupSpecialItemSendEvent : public Interactable {
public:
    std::string SpecialItemID;
    nh::SceneEvent OnPickupEvent;

    // Collected once: the pickup keeps its collider while it flies to the hand, and a second Action on
    // it must not announce the item again.
    void Interact() override;
    bool collected() const { return collected_; }

private:
    bool collected_ = false;
};

} // namespace OrsolinClone
