/*
 * Loads the authored achievement list and keeps the step counts of counted achievements. The list
 * comes from JSON through the shared resource cache, while the counts live in a separate progress
 * file under a key built from callID. A count that reaches its requirement goes back through the
 * manager to be unlocked.
 */
#include "core/achievements/AchievementData.h"

#include "core/achievements/AchievementManager.h"
#include "core/save/SaveFile.h"
#include "engine/base/Log.h"
#include "engine/data/DataReader.h"
#include "engine/data/ResourceCache.h"
#include "engine/data/Resources.h"
#include "engine/reflect/TypeRegistry.h"

NH_REGISTER(AchievementData, "AchievementData")
    .Field("callID", &AchievementData::callID)
    .Field("psID", &AchievementData::psID)
    .Field("psCensoredID", &AchievementData::psCensoredID)
    .Field("xboxID", &AchievementData::xboxID)
    .Field("steamID", &AchievementData::steamID)
    .Field("requirementNeeded", &AchievementData::requirementNeeded);

NH_REGISTER(AllAchievements, "AllAchievements").Field("achievements", &AllAchievements::achievements);

namespace {

// The constant exists for its initializer, which registers the resource kind and the loader during
// static initialization.
[[maybe_unused]] const bool registeredKind = [] {
    nh::Resources::RegisterKind("achievements", "achievements", ".achievements.json");
    nh::ResourceCache<AllAchievements>::Shared().SetLoader(LoadAllAchievements);
    return true;
}();

} // namespace

void AchievementData::IncrementRequirement(int amount) {
    nh::KeyValueFile& progress = SaveFile::GetAchievementFile();
    const std::string key = RequirementKey();
    // A missing key counts as 0. With a requirement of 5 and a stored 4, one step gives 5 and
    // unlocks; a requirement of 0 is met by the first call with a non-negative amount.
    const int count = progress.Load<int>(key, 0) + amount;
    progress.Save(key, count);
    nh::Log::Info(callID, " current increment: ", count, " vs requirement: ", requirementNeeded);
    if (count >= requirementNeeded) {
        nh::Log::Info("Unlock achievement, since we've reached requirement");
        // The new count is already stored, so without a manager only the unlock is lost, and a
        // later step tries it again.
        if (AchievementManager* manager = AchievementManager::instance.Get()) manager->UnlockAchievement(callID);
    }
}

// Returns null on failure, with the reason in error: a bad name is reported here, other failures
// by the JSON reader.
std::shared_ptr<AllAchievements> LoadAllAchievements(std::string_view name, std::string& error) {
    const std::string relative = nh::Resources::RelativePath("achievements", name);
    if (relative.empty()) {
        error = "Achievement list \"" + std::string(name) + "\": not a valid resource name";
        return nullptr;
    }
    auto list = std::make_shared<AllAchievements>();
    const bool read = nh::ReadJsonFile(
        nh::Resources::FullPath(relative),
        [&](const nh::JsonReader& document) {
            nh::CheckDocumentVersion(document);
            document.OnlyKeys({"version", "achievements"});
            document["achievements"].ForEach([&](size_t, const nh::JsonReader& entry) {
                entry.OnlyKeys({"callID", "psID", "psCensoredID", "xboxID", "steamID", "requirementNeeded"});
                AchievementData data;
                // The one field without a default, because lookups and the progress key both
                // depend on it. Changing a callID later therefore detaches the achievement from
                // its stored count.
                data.callID = entry["callID"].NonEmptyString();
                data.psID = entry.Int("psID", 0, INT32_MIN, INT32_MAX);
                data.psCensoredID = entry.Int("psCensoredID", 0, INT32_MIN, INT32_MAX);
                data.xboxID = entry.String("xboxID", "");
                data.steamID = entry.String("steamID", "");
                data.requirementNeeded = entry.Int("requirementNeeded", 0, 0, INT32_MAX);
                list->achievements.push_back(std::move(data));
            });
        },
        error);
    // Entries read before an error are dropped with the list, so a caller gets a whole list or
    // none.
    if (!read) return nullptr;
    return list;
}
