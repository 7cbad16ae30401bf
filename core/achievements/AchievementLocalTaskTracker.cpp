/*
 * Counts finished duties in a scene field and asks the manager for the unlock once the total is
 * met.
 */
#include "core/achievements/AchievementLocalTaskTracker.h"

#include "core/achievements/AchievementManager.h"
#include "engine/reflect/TypeRegistry.h"

NH_REGISTER(AchievementLocalTaskTracker, "AchievementLocalTaskTracker")
    .Field("tasksDone", &AchievementLocalTaskTracker::tasksDone)
    .Field("totalNeeded", &AchievementLocalTaskTracker::totalNeeded)
    .Field("achievementToUnlock", &AchievementLocalTaskTracker::achievementToUnlock)
    .Field("loadKey", &AchievementLocalTaskTracker::loadKey)
    .Op("CompletedDuty", &AchievementLocalTaskTracker::CompletedDuty);

void AchievementLocalTaskTracker::CompletedDuty() {
    ++tasksDone;
    // With the default total of 4, three duties return here and the fourth unlocks; a total of 0
    // or less unlocks on the first.
    if (tasksDone < totalNeeded) return;
    if (AchievementManager* manager = AchievementManager::instance.Get())
        manager->UnlockAchievement(achievementToUnlock);
}
