#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/achievements/AchievementData.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"

// Unlocks achievements by id and counts the steps of counted ones. No store or console service is
// present in this build: an unlock checks the id and writes it to the log, and the per-service hooks
// do nothing. The first manager persists across scene loads; a later one destroys its own object.
class AchievementManager : public nh::Component {
public:
    static inline nh::Ref<AchievementManager> instance;

    // Named in scene data (assets/achievements/<name>.achievements.json).
    std::shared_ptr<AllAchievements> allAchievements;

    void UnlockAchievement(const std::string& id);
    void IncrementAchievementRequirement(int amount, const std::string& id);
    // The first entry whose callID is exactly `id`, or null.
    AchievementData* GetAchievement(std::string_view id);
    void SetupAchievements();

    void Steam_UnlockAchievement(const AchievementData& data);
    void GOG_UnlockAchievement(const AchievementData& data);
    void Xbox_UnlockAchievement(const AchievementData& data);
    void PlayStation_UnlockAchievement(const AchievementData& data);

    // The loaded list (empty when none could be read): a copy of the asset, so that setting up
    // changes nothing that another reader of the asset sees.
    AllAchievements& list() { return list_; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    AllAchievements list_;
};
