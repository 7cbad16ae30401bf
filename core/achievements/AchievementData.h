#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/reflect/ResourceKind.h"

// One achievement of the list: the id code and graphs name it by, its identifiers on the store and
// console services, and for a counted achievement the number of steps it needs.
struct AchievementData {
    std::string callID;
    int psID = 0;
    int psCensoredID = 0;
    std::string xboxID;
    // Overwritten with callID by Setup: the store names its achievements as the game does.
    std::string steamID;
    int requirementNeeded = 0;

    void Setup() { steamID = callID; }
    // Adds `amount` steps to the count kept in the achievement-progress file (in memory: the file
    // reaches the disk with SaveFile::SyncAchievement) and unlocks the achievement whenever the count
    // stands at or above the requirement, so every step after that unlocks again and 0 re-tests.
    void IncrementRequirement(int amount);

    // The progress file's key of this achievement's count.
    std::string RequirementKey() const { return callID + "_requirement"; }
};

// The authored list of every achievement: assets/achievements/<name>.achievements.json.
struct AllAchievements {
    std::vector<AchievementData> achievements;
};

namespace nh {
NH_RESOURCE_KIND(::AllAchievements, "achievement list");
}

// Reads a list from its file; errors name the file and the key. Scene fields naming a list, and
// Resources::Load<AllAchievements>, read it through the shared cache.
std::shared_ptr<AllAchievements> LoadAllAchievements(std::string_view name, std::string& error);
