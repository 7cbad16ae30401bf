#pragma once

#include <string_view>

#include "engine/object/Component.h"

// Stored as its number; the names are also how a slot file keeps the difficulty.
enum class DifficultyLevel { Easy = 0, Medium = 1, Hard = 2, Explore = 3 };

std::string_view DifficultyLevelName(DifficultyLevel level);

// The run's difficulty. It lives in a static so that scene loads keep it; the component form only
// lets scenes and graphs call ChangeDifficulty.
class DifficultyManager : public nh::Component {
public:
    static inline DifficultyLevel CurrentDifficulty = DifficultyLevel::Medium;

    static void ChangeDifficulty(DifficultyLevel level);
};
