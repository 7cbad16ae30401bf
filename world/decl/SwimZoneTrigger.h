#pragma once

#include "engine/object/Component.h"

// A water volume. Declared ahead of the rest of its behaviour: it announces Swimming and Normal to
// the player's mode machine and raises Message::isUnderwaterEvent as the head goes under and surfaces.
class SwimZoneTrigger : public nh::Component {
public:
    bool isUnder = false; // this zone has put the player under water

    // Leaves the under-water state at once (a cut-scene starting while the player swims): raises
    // Message::isUnderwaterEvent with false.
    void ForceExit();
};
