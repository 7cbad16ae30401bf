/*
 * Forwards an achievement id from scene events to the current manager, so that scene data needs no
 * reference to the manager itself.
 */
#include "core/achievements/AchievementCaller.h"

#include "core/achievements/AchievementManager.h"
#include "engine/reflect/TypeRegistry.h"

NH_REGISTER(AchievementCaller, "AchievementCaller").Op("UnlockAchievement", &AchievementCaller::UnlockAchievement);

void AchievementCaller::UnlockAchievement(const std::string& id) {
    if (AchievementManager* manager = AchievementManager::instance.Get()) manager->UnlockAchievement(id);
}
