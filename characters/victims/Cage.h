#pragma once

#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/object/Transform.h"

class VictimBindData;

// Holds one captive until the player frees it (VictimFree, bound to the cage's lock or door in the
// scene) or the killer takes it out (KillerChooseVictim). Only the player's release makes the captive
// active. A captive that died in its cage only leaves it empty when the door opens.
class Cage : public nh::Component {
public:
    nh::Ref<VictimBindData> victim;
    nh::Ref<nh::Transform> spawnLocation;

    void VictimFree();
    void KillerChooseVictim();
};
