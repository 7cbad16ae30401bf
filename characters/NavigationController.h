#pragma once

#include "engine/object/Component.h"

namespace Humanoid::Agent {

// Steers a character over the navigation mesh. Declared ahead of its behaviour so that the event hub
// and graph parameters can name the speed presets; the controller is filled in with the characters.
class NavigationController : public nh::Component {
public:
    enum class SpeedNav { Walk = 0, WalkBrisk = 1, Run = 2, RunQuick = 3, Crawling = 4, WalkSlow = 5, RunSlow = 6 };
};

} // namespace Humanoid::Agent
