#pragma once

#include <string>

#include "engine/object/Component.h"

// Lets scene-bound events unlock an achievement; does nothing while no manager lives.
class AchievementCaller : public nh::Component {
public:
    void UnlockAchievement(const std::string& id);
};
