#pragma once

#include "engine/object/Component.h"
#include "player/decl/PlayerMode.h"

namespace OrsolinClone {

// The player's mode machine.
class PlayerStates : public nh::Component {
public:
    using States = PlayerMode;
};

} // namespace OrsolinClone
