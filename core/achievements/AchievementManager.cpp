/*
 * Holds the single live achievement manager and answers requests by id from its own copy of the
 * list. Awake claims the static instance, makes the object persistent and prepares the copy.
 * Counted steps go to the entry, which calls back into UnlockAchievement through that instance.
 */
#include "core/achievements/AchievementManager.h"

#include "engine/base/Log.h"
#include "engine/base/StaticResets.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/reflect/TypeRegistry.h"

NH_STATIC_RESTORE(AchievementManager, Session, AchievementManager::instance);

NH_REGISTER(AchievementManager, "AchievementManager")
    .Field("allAchievements", &AchievementManager::allAchievements)
    .Op("UnlockAchievement", &AchievementManager::UnlockAchievement)
    .Op("SetupAchievements", &AchievementManager::SetupAchievements);

void AchievementManager::Awake() {
    nh::Log::Info("AchievementManager Awake");
    if (AchievementManager* existing = instance.Get(); existing && existing != this) {
        // A duplicate leaves before it claims the instance or copies the list.
        world().Destroy(gameObject());
        return;
    }
    instance = this;
    // Detached first, so that the persistent object no longer belongs to a parent from the scene.
    transform().SetParent(nullptr);
    world().DontDestroyOnLoad(gameObject());
    // Copied before the setup, which rewrites steamID in each entry of list_.
    if (allAchievements) list_ = *allAchievements;
    SetupAchievements();
}

void AchievementManager::OnDestroy() {
    // The comparison matters for a duplicate: its destruction must not clear the first manager's
    // instance.
    if (instance.Get() == this) instance = nullptr;
}

void AchievementManager::UnlockAchievement(const std::string& id) {
    nh::Log::Info("^^^^^^^^^^^^^^^ Unlock achievement, try to get Data ", id);
    // Nothing records that an id was unlocked, so a repeated unlock takes the same path again.
    if (!GetAchievement(id)) nh::Log::Error("COULD NOT GET ACHIEVEMENT DATA WITH ID: ", id);
}

void AchievementManager::IncrementAchievementRequirement(int amount, const std::string& id) {
    // An unknown id is ignored without a log line, unlike in UnlockAchievement.
    if (AchievementData* data = GetAchievement(id)) data->IncrementRequirement(amount);
}

// The pointer leads into list_, so replacing or growing that list can invalidate it.
AchievementData* AchievementManager::GetAchievement(std::string_view id) {
    for (AchievementData& data : list_.achievements)
        if (data.callID == id) return &data;
    return nullptr;
}

void AchievementManager::SetupAchievements() {
    for (AchievementData& data : list_.achievements) data.Setup();
}

void AchievementManager::Steam_UnlockAchievement(const AchievementData&) {}
void AchievementManager::GOG_UnlockAchievement(const AchievementData&) {}
void AchievementManager::Xbox_UnlockAchievement(const AchievementData&) {}

void AchievementManager::PlayStation_UnlockAchievement(const AchievementData& data) {
    nh::Log::Info("Unlock Achievement: ", data.steamID, " PS ID: ", data.psID);
}
