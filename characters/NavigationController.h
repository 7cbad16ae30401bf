#pragma once

#include "characters/decl/NavigationSpeed.h"
#include "engine/object/Component.h"

namespace Humanoid::Agent {

// Steers a character over the navigation mesh.
class NavigationController : public nh::Component {
public:
    using SpeedNav = NavigationSpeed;
};

} // namespace Humanoid::Agent
