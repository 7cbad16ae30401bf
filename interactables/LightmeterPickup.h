#pragma once

#include "interactables/Interactable.h"

// The light meter lying in the house: taking it gives the player the light-meter gauge (shown by the
// stealth meters a second later) and flies the pick-up to the hand.
class LightmeterPickup : public OrsolinClone::Interactable {
public:
    void Interact() override;
    void Awake() override { Interactable::Awake(); }
    void OnDestroy() override { Interactable::OnDestroy(); }
};
