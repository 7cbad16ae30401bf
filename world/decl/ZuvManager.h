#pragma once

#include "engine/object/Component.h"

// The arcade maze mini-game's manager. Declared ahead of its behaviour.
class ZuvManager : public nh::Component {
public:
    // Hides the maze, shows the ending screen, unlocks "TheZuvrengal"; continues 10 s later.
    void Ending();
};
