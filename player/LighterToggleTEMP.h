#pragma once

#include "engine/object/Component.h"

// The scene hook of the lighter: its item events call Toggle when it is lit or put out, so the
// killer's perception hears of it.
class LighterToggleTEMP : public nh::Component {
public:
    void Toggle(bool toggle);
};
