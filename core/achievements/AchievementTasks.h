#pragma once

#include <string>

#include "engine/graph/Task.h"

namespace GraphTasks {

class UnlockAchievement : public nh::ActionTask {
public:
    nh::Param<std::string> id;

protected:
    void OnExecute() override;
};

class IncrementAchievement : public nh::ActionTask {
public:
    nh::Param<std::string> id;
    nh::Param<int> incr{0};

protected:
    void OnExecute() override;
};

// Unlocks "Easy", "Medium" or "Hard" for the difficulty being played; Explore earns nothing.
class DifficultyCompleteCheck : public nh::ActionTask {
protected:
    void OnExecute() override;
};

// Console activities: there is no console service in this build, so each ends at once.
class PS5ActivityStart : public nh::ActionTask {
public:
    nh::Param<std::string> ActivityName;

protected:
    void OnExecute() override { EndAction(true); }
};

class PS5ActivityUnlock : public nh::ActionTask {
public:
    nh::Param<std::string> ActivityName;

protected:
    void OnExecute() override { EndAction(true); }
};

class PS5ActivityEnd : public nh::ActionTask {
public:
    nh::Param<std::string> ActivityName;
    // The outcome a console would be told (completed, failed, abandoned), by its number.
    nh::Param<int> EndState{0};

protected:
    void OnExecute() override { EndAction(true); }
};

class PS5ActivityAbandoned : public nh::ActionTask {
protected:
    void OnExecute() override { EndAction(true); }
};

} // namespace GraphTasks
