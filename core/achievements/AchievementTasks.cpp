/*
 * Graph actions that pass achievement work on to the shared manager, and the registrations that
 * let graphs create these and the console activity actions by name. Each action does its work
 * inside OnExecute and ends with success in the same call. A missing manager is skipped without an
 * error, so the graph carries on the same way whether or not achievements are present.
 */
#include "core/achievements/AchievementTasks.h"

#include "core/achievements/AchievementManager.h"
#include "core/modes/DifficultyManager.h"
#include "engine/base/Log.h"
#include "engine/graph/TaskRegistry.h"

namespace GraphTasks {

void UnlockAchievement::OnExecute() {
    nh::Log::Info("UNLOCK ACHIEVEMENTS!");
    if (AchievementManager* manager = AchievementManager::instance.Get()) {
        nh::Log::Info("Unlock achievement called");
        manager->UnlockAchievement(id.value());
    }
    EndAction(true);
}

void IncrementAchievement::OnExecute() {
    // The amount goes first and the id second, the reverse of the order in which the task declares
    // them.
    if (AchievementManager* manager = AchievementManager::instance.Get())
        manager->IncrementAchievementRequirement(incr.value(), id.value());
    EndAction(true);
}

void DifficultyCompleteCheck::OnExecute() {
    if (AchievementManager* manager = AchievementManager::instance.Get()) {
        // The difficulty is read when the action runs, so the setting at that moment decides which
        // id is unlocked.
        switch (DifficultyManager::CurrentDifficulty) {
        case DifficultyLevel::Easy: manager->UnlockAchievement("Easy"); break;
        case DifficultyLevel::Medium: manager->UnlockAchievement("Medium"); break;
        case DifficultyLevel::Hard: manager->UnlockAchievement("Hard"); break;
        case DifficultyLevel::Explore: break;
        }
    }
    EndAction(true);
}

// The strings are what graph data refers to, independent of the C++ names. Renaming a class or
// member here must leave its string alone, or existing graphs no longer find it.
NH_REGISTER_TASKS(Achievements) {
    nh::TaskRegistry::Action<UnlockAchievement>("UnlockAchievement").Param("id", &UnlockAchievement::id);
    nh::TaskRegistry::Action<IncrementAchievement>("IncrementAchievement")
        .Param("id", &IncrementAchievement::id)
        .Param("incr", &IncrementAchievement::incr);
    nh::TaskRegistry::Action<DifficultyCompleteCheck>("DifficultyCompleteCheck");
    nh::TaskRegistry::Action<PS5ActivityStart>("PS5ActivityStart")
        .Param("ActivityName", &PS5ActivityStart::ActivityName);
    nh::TaskRegistry::Action<PS5ActivityUnlock>("PS5ActivityUnlock")
        .Param("ActivityName", &PS5ActivityUnlock::ActivityName);
    nh::TaskRegistry::Action<PS5ActivityEnd>("PS5ActivityEnd")
        .Param("ActivityName", &PS5ActivityEnd::ActivityName)
        .Param("EndState", &PS5ActivityEnd::EndState);
    nh::TaskRegistry::Action<PS5ActivityAbandoned>("PS5ActivityAbandoned");
}

} // namespace GraphTasks
