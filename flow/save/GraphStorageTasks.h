#pragma once

#include <string>

#include "engine/graph/Task.h"

namespace GraphTasks {

// The tasks with which graphs keep values of their own: in the current slot file (the value belongs
// to one saved game) or in the achievement-progress file (it holds across all slots). Each does its
// work when it starts and ends with success.

// Stores the agent's blackboard as text under the agent object's name in the current slot file.
// Meant for a graph's "Save" handling: every save clears the slot file first, so a graph that does
// not store again on "Save" loses its values at the next save.
class SaveBlackboard : public nh::ActionTask {
protected:
    void OnExecute() override;
};

// Rebuilds the agent's blackboard from the text stored under the agent object's name, dropping the
// variables the text does not hold. With no text, or a text this build cannot read, the blackboard
// stays as it is (logged).
class LoadBlackboard : public nh::ActionTask {
protected:
    void OnExecute() override;
};

// The single-value tasks, one instance per value type a graph variable can hold and a slot file can
// store (bool, int, float, string, the vectors, rotations, colours). Registered with the kind as a
// suffix: "SaveBool", "LoadVector3", "SaveWithKeyString".

// `data` under the key `path` in the current slot file.
template <class T>
class Save : public nh::ActionTask {
public:
    nh::Param<T> data;
    nh::Param<std::string> path;

protected:
    void OnExecute() override;
};

// `data` under `key` in the current slot file; a pending disk write of the slot is postponed to 4 s
// from now, and none is started: the value reaches the disk with the next save's write.
template <class T>
class SaveWithKey : public nh::ActionTask {
public:
    nh::Param<std::string> key;
    nh::Param<T> data;
    nh::Param<std::string> path; // not read

protected:
    void OnExecute() override;
};

// `data` under `key` in the achievement-progress file, written to disk when `ForceSync` is set.
template <class T>
class SaveWithKeyCustomPath : public nh::ActionTask {
public:
    nh::Param<std::string> key;
    nh::Param<T> data;
    nh::Param<std::string> path; // not read
    nh::Param<bool> ForceSync;

protected:
    void OnExecute() override;
};

// `data` under `key` in the achievement-progress file, which is then written to disk.
template <class T>
class SaveAchievementProgress : public nh::ActionTask {
public:
    nh::Param<std::string> key;
    nh::Param<T> data;

protected:
    void OnExecute() override;
};

// `loadedData` = the value under `key` in the current slot file, or `Default` when it is absent.
template <class T>
class Load : public nh::ActionTask {
public:
    nh::Param<std::string> key;
    nh::Param<std::string> path; // not read
    nh::Param<T> loadedData;
    nh::Param<T> Default;

protected:
    void OnExecute() override;
};

// `loadedData` = the value under `key` in the achievement-progress file, or `Default`.
template <class T>
class LoadWithCustomPath : public nh::ActionTask {
public:
    nh::Param<std::string> key;
    nh::Param<std::string> path; // not read
    nh::Param<T> loadedData;
    nh::Param<T> Default;

protected:
    void OnExecute() override;
};

// The same as LoadWithCustomPath, under the name older graphs use.
template <class T>
class LoadSimple : public LoadWithCustomPath<T> {};

// Writes the achievement-progress file to disk.
class SyncAchievements : public nh::ActionTask {
protected:
    void OnExecute() override;
};

// Stores nothing: the settings are written by the settings menu's own tasks. Kept so graphs that
// name it still load; it warns, since a graph using it expects a value to be stored.
class SaveConfigSetting : public nh::ActionTask {
public:
    nh::Param<std::string> key;
    nh::Param<bool> data;

protected:
    void OnExecute() override;
};

// `data` under the key `path` in the achievement-progress file, in memory only.
class SavePerfsInt : public nh::ActionTask {
public:
    nh::Param<int> data;
    nh::Param<std::string> path;

protected:
    void OnExecute() override;
};

// `loadedData` = the int under the key `path` in the achievement-progress file, or `Default`.
class LoadPerfsInt : public nh::ActionTask {
public:
    nh::Param<std::string> path;
    nh::Param<int> loadedData;
    nh::Param<int> Default;

protected:
    void OnExecute() override;
};

// Copies `checkPoint` into the save system's check point (2: the scene is loading a saved game).
class SaveCheckPoint : public nh::ActionTask {
public:
    nh::Param<int> checkPoint;

protected:
    void OnExecute() override;
};

// Copies the save system's check point into `checkPoint`.
class LoadCheckPoint : public nh::ActionTask {
public:
    nh::Param<int> checkPoint;

protected:
    void OnExecute() override;
};

} // namespace GraphTasks
