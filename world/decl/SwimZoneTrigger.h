#pragma once

#include "engine/object/Component.h"

// A water volume. Declared ahead of its behaviour: it announces Swimming and Normal to the player's
// mode machine and raises Message::isUnderwaterEvent as the head goes under and surfaces.
class SwimZoneTrigger : public nh::Component {
public:
    // Raises Message::isUnderwaterEvent with false when the player, in water, is in a cut-scene.
    void ForceExit();
};
