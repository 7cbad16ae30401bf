#pragma once

#include "engine/time/Routine.h"

// What the link mover needs of the ride that carries an agent across a link (the lift). The lift is
// built after the characters, so it implements this on the link's object and the mover finds it with
// GetComponent; a link without one is crossed as an ordinary link.
class NavLinkRide {
public:
    virtual ~NavLinkRide() = default;
    // Starts the ride's sequence (ElevatorActivator.ActivateFSM).
    virtual void ActivateFSM() = 0;
    // A routine that ends once the sequence has reported its end, or when the ride goes away.
    virtual nh::Routine ElevatorSequenceCheck() = 0;
};
