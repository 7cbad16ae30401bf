/*
 * Holds the difficulty as one static value that other components read directly, and gives each
 * level a name for the log. Changing it notifies nobody: DifficultyChanger and
 * DifficultyActivateObject see the new level only when they next run their own check.
 */
#include "core/modes/DifficultyManager.h"

#include "engine/base/Log.h"
#include "engine/base/StaticResets.h"
#include "engine/reflect/TypeRegistry.h"

NH_STATIC_RESTORE(DifficultyManager, Session, DifficultyManager::CurrentDifficulty);

NH_REGISTER_ENUM(DifficultyLevel, {"Easy", DifficultyLevel::Easy}, {"Medium", DifficultyLevel::Medium},
                 {"Hard", DifficultyLevel::Hard}, {"Explore", DifficultyLevel::Explore});

NH_REGISTER(DifficultyManager, "DifficultyManager");

std::string_view DifficultyLevelName(DifficultyLevel level) {
    switch (level) {
    case DifficultyLevel::Easy: return "Easy";
    case DifficultyLevel::Medium: return "Medium";
    case DifficultyLevel::Hard: return "Hard";
    case DifficultyLevel::Explore: return "Explore";
    }
    // Reached only by a number cast to the enum that matches no level; the empty name tells
    // ChangeDifficulty to log the number.
    return {};
}

void DifficultyManager::ChangeDifficulty(DifficultyLevel level) {
    CurrentDifficulty = level;
    // A value outside the enum still logs its number rather than an empty name.
    const std::string_view name = DifficultyLevelName(level);
    if (name.empty())
        nh::Log::Info("Difficulty Changed:", static_cast<int>(level));
    else
        nh::Log::Info("Difficulty Changed:", name);
}
