#pragma once

#include <string>

#include "engine/base/Vector3.h"
#include "engine/graph/GraphOwner.h"
#include "engine/graph/Param.h"
#include "engine/graph/Task.h"

// Small graph tasks on values, graphs and the carried resources.
namespace GraphTasks {

// `Vector` = `Vector` x `Float`, written back (to its variable when bound).
class VectorMultiplyByFloat : public nh::ActionTask {
public:
    nh::Param<nh::Vector3> Vector;
    nh::Param<float> Float{1.0f};

protected:
    void OnExecute() override;
};

// Stops the agent's graph (this task's own, when the agent is this graph's owner), reporting success.
class StopFSM : public nh::ActionTaskOf<nh::GraphOwner> {
protected:
    void OnExecute() override;
};

// A new game's carried resources: no lockpicks, no spare rounds, a fresh lockpick.
class ResetBulletsPaperclips : public nh::ActionTask {
protected:
    void OnExecute() override;
};

// A stand-in for a load task that was never written: it loads nothing into `loadedData` and says so.
// It ends with failure, so that a graph relying on it sees that nothing was loaded.
class LoadStoredValueTempBase : public nh::ActionTask {
public:
    nh::Param<std::string> key;
    nh::Param<std::string> path;

    static constexpr const char* Warning =
        "LoadStoredValueTemp is a temporary load task, to be replaced: do not use it. Nothing was loaded.";

protected:
    void OnExecute() override;
};

// One instance per value type graphs store; all behave the same.
template <class T>
class LoadStoredValueTemp : public LoadStoredValueTempBase {
public:
    nh::Param<T> loadedData;
    nh::Param<T> Default;
};

// The instances for value types graphs hold no variables of (bounds, rays, hits...): the key and the
// path only. One class per type, so that each name has a type of its own in the registry.
template <int TypeIndex>
class LoadStoredValueTempKeyOnly : public LoadStoredValueTempBase {};

} // namespace GraphTasks
