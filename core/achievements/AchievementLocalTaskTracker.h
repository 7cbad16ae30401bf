#pragma once

#include <string>

#include "engine/object/Component.h"

// Counts duties done in this scene (not saved: the count starts at 0 with the scene) and unlocks
// its achievement on reaching the total, and again on every further duty.
class AchievementLocalTaskTracker : public nh::Component {
public:
    int tasksDone = 0;
    int totalNeeded = 4;
    std::string achievementToUnlock;
    // Kept for scene data; nothing reads it.
    std::string loadKey;

    void CompletedDuty();
    int GetTasksComplete() const { return tasksDone; }
};
