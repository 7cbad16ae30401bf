#pragma once

#include "engine/object/Component.h"

// Put on a menu button's object: its click calls Quit, which ends the game as closing the window does.
class QuitGame : public nh::Component {
public:
    void Quit();
};
