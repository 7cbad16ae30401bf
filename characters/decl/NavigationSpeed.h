#pragma once

namespace Humanoid::Agent {

// The speed presets of a character's navigation, spelled NavigationController::SpeedNav in the characters'
// own code. Declared apart so that the event hub and graph parameters can name a preset.
enum class NavigationSpeed { Walk = 0, WalkBrisk = 1, Run = 2, RunQuick = 3, Crawling = 4, WalkSlow = 5, RunSlow = 6 };

} // namespace Humanoid::Agent
