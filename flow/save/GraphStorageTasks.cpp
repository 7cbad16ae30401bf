/*
 * Lets a graph keep values between runs through two key-value files, the save cache and the
 * achievement file, and pass on a checkpoint through SavingManager. The tasks work within a single
 * call and end with success whatever they found; a load with no stored value hands out its default
 * instead. Which file a task uses is fixed by its type, so a value must be loaded by a task that
 * reads the file it was saved to. The value tasks are templates whose bodies live here, and the
 * registrations at the end create them for each supported type.
 */
#include "flow/save/GraphStorageTasks.h"

#include "core/hub/Message.h"
#include "core/save/SaveFile.h"
#include "engine/base/Log.h"
#include "engine/graph/Blackboard.h"
#include "engine/graph/TaskRegistry.h"
#include "engine/object/GameObject.h"
#include "engine/store/KeyValueFile.h"
#include "flow/save/SavingManager.h"

namespace GraphTasks {

namespace {

// Text form of a value for the log. Going through the graph's own value codec lets one function
// print numbers, strings, vectors and colours alike.
template <class T>
std::string Describe(const T& value) {
    return nh::Value(nh::ValueCodec<T>::To(value)).ToString();
}

// The fallback is returned by name when the read fails, so the result does not depend on what
// TryLoad may have left in `value`.
template <class T>
T LoadOrDefault(const nh::KeyValueFile& file, const std::string& key, const T& fallback) {
    T value = fallback;
    return file.TryLoad(key, value) ? value : fallback;
}

} // namespace

// Stores the whole blackboard as one entry under the agent's name, the same key LoadBlackboard
// looks up. Agents that share a name therefore share an entry, and renaming an object cuts it off
// from what it stored before.
void SaveBlackboard::OnExecute() {
    nh::GameObject* agent = agentObject();
    nh::Blackboard* board = agent ? agent->GetComponent<nh::Blackboard>() : nullptr;
    if (!board) {
        // The agent itself may be what is missing, so its name is read only when there is one.
        nh::Log::Warning("SaveBlackboard: no blackboard on ", agent ? agent->name() : std::string("the agent"),
                         "; nothing stored");
        EndAction(true);
        return;
    }
    const std::string& key = agent->name();
    SaveFile::GetCache().Save(key, board->Save(key));
    EndAction(true);
}

// Restores what SaveBlackboard stored under the agent's current name. The key is a copy here
// because it must exist, if only as an empty string, when there is no agent.
void LoadBlackboard::OnExecute() {
    nh::GameObject* agent = agentObject();
    nh::Blackboard* board = agent ? agent->GetComponent<nh::Blackboard>() : nullptr;
    const std::string key = agent ? agent->name() : std::string();
    nh::KeyValueFile& file = SaveFile::GetCache();
    std::string text;
    // The board is tested first, so without an agent the file is never asked for an empty key. No
    // board, no entry and an empty text all count as nothing to load, which is logged as
    // information and leaves the variables as they are.
    if (!board || !file.TryLoad(key, text) || text.empty()) {
        nh::Log::Info("No data to load blackboard variables from key ", key);
        EndAction(true);
        return;
    }
    // A text damaged on disk or written by another build must not wipe the graph's variables.
    std::string error;
    // The last argument tells the parser where the text came from, as file name and key. A failure
    // is logged but still ends the task with success, so the graph goes on with the variables it
    // had.
    if (!board->Deserialize(text, &error, file.name() + ": " + key))
        nh::Log::Error("LoadBlackboard: ", error, "; the blackboard of ", key, " is left as it was");
    EndAction(true);
}

// Writes to the save cache with `path` as the entry's key. A later save under the same key
// replaces the value.
template <class T>
void Save<T>::OnExecute() {
    SaveFile::GetCache().Save(*path, *data);
    EndAction(true);
}

// Like Save, but the entry is chosen by `key`, and the hub is told about the write.
template <class T>
void SaveWithKey<T>::OnExecute() {
    SaveFile::GetCache().Save(*key, *data);
    // Raised after the value is in the cache, so a listener that reads the cache at once finds the
    // new value.
    Message::SaveSynchDelay.Raise();
    EndAction(true);
}

// Writes to the achievement file. With ForceSync off a graph can make several writes in a row and
// sync them together with one SyncAchievements task.
template <class T>
void SaveWithKeyCustomPath<T>::OnExecute() {
    SaveFile::GetAchievementFile().Save(*key, *data);
    if (*ForceSync) SaveFile::SyncAchievement();
    EndAction(true);
}

// Does what SaveWithKeyCustomPath does with ForceSync on: the sync follows the write, so it covers
// the new value.
template <class T>
void SaveAchievementProgress<T>::OnExecute() {
    SaveFile::GetAchievementFile().Save(*key, *data);
    SaveFile::SyncAchievement();
    EndAction(true);
}

// Reads from the save cache, so it finds what Save stored under its `path` or SaveWithKey under
// its `key`. `loadedData` is written in every case: with no entry, whatever it held is replaced by
// `Default`.
template <class T>
void Load<T>::OnExecute() {
    const std::string name = *key;
    const T value = LoadOrDefault(SaveFile::GetCache(), name, *Default);
    loadedData.Set(value);
    // Matches the text anywhere in the key, so a key such as "level_inBunker_2" is logged too. The
    // logged value may be the default.
    if (name.find("inBunker") != std::string::npos) nh::Log::Info("%%% inBunker: ", Describe(value));
    EndAction(true);
}

// The achievement file's counterpart of Load, for values written by SaveWithKeyCustomPath or
// SaveAchievementProgress. The parameters come from a base class that depends on T, so the
// compiler finds them only through `this->`.
template <class T>
void LoadWithCustomPath<T>::OnExecute() {
    this->loadedData.Set(LoadOrDefault(SaveFile::GetAchievementFile(), *this->key, *this->Default));
    this->EndAction(true);
}

// Closes a series of writes made without a sync of their own, such as those of SavePerfsInt.
void SyncAchievements::OnExecute() {
    SaveFile::SyncAchievement();
    EndAction(true);
}

// Touches no file and still ends with success, so a graph that runs it carries on. A value that
// has to last needs one of the other save tasks.
void SaveConfigSetting::OnExecute() {
    nh::Log::Warning("SaveConfigSetting stores nothing (key '", *key, "'); the settings menu writes \"Config\"");
    EndAction(true);
}

// Goes to the achievement file under `path`, not to the save cache, and leaves the sync to another
// task.
void SavePerfsInt::OnExecute() {
    SaveFile::GetAchievementFile().Save(*path, *data);
    EndAction(true);
}

// Must read the same file SavePerfsInt writes. LoadInt with the same key would look in the save
// cache instead.
void LoadPerfsInt::OnExecute() {
    loadedData.Set(LoadOrDefault(SaveFile::GetAchievementFile(), *path, *Default));
    EndAction(true);
}

// There is a single checkpoint value for all graphs, so each save replaces the one before it,
// whichever graph made it.
void SaveCheckPoint::OnExecute() {
    SavingManager::CheckPoint = *checkPoint;
    EndAction(true);
}

// Hands over the current value as it is; unlike the other loads there is no default to fall back
// on.
void LoadCheckPoint::OnExecute() {
    checkPoint.Set(SavingManager::CheckPoint);
    EndAction(true);
}

namespace {

using nh::TaskRegistry;

// The parameters of each value task, shared by its instances.
template <class T>
void Params(TaskRegistry::Declaration<Save<T>> d) {
    // The overload is picked by the task type inside the declaration, so each registration below
    // just calls Params. The strings are the names graphs use for the parameters, so changing one
    // breaks the link to graphs that hold the old name.
    d.Param("data", &Save<T>::data).Param("path", &Save<T>::path);
}
template <class T>
void Params(TaskRegistry::Declaration<SaveWithKey<T>> d) {
    d.Param("key", &SaveWithKey<T>::key).Param("data", &SaveWithKey<T>::data).Param("path", &SaveWithKey<T>::path);
}
template <class T>
void Params(TaskRegistry::Declaration<SaveWithKeyCustomPath<T>> d) {
    using Task = SaveWithKeyCustomPath<T>;
    d.Param("key", &Task::key)
        .Param("data", &Task::data)
        .Param("path", &Task::path)
        .Param("ForceSync", &Task::ForceSync);
}
template <class T>
void Params(TaskRegistry::Declaration<SaveAchievementProgress<T>> d) {
    d.Param("key", &SaveAchievementProgress<T>::key).Param("data", &SaveAchievementProgress<T>::data);
}
// Load, LoadWithCustomPath and LoadSimple (whose parameters are those it inherits, named as its own).
template <class Task, class T>
void LoadParams(TaskRegistry::Declaration<Task> d) {
    // For an inherited member, `&Task::key` has the type of a pointer into the base class. The
    // casts turn it into a pointer into Task itself, which is what a declaration for Task works
    // with; for LoadSimple<int> that is a member of LoadSimple<int>, not of its base.
    d.Param("key", static_cast<nh::Param<std::string> Task::*>(&Task::key))
        .Param("path", static_cast<nh::Param<std::string> Task::*>(&Task::path))
        .Param("loadedData", static_cast<nh::Param<T> Task::*>(&Task::loadedData))
        .Param("Default", static_cast<nh::Param<T> Task::*>(&Task::Default));
}
template <class T>
void Params(TaskRegistry::Declaration<Load<T>> d) {
    // T appears nowhere in the argument's type as far as LoadParams can tell, so it cannot be
    // deduced and is named here along with the task.
    LoadParams<Load<T>, T>(d);
}
template <class T>
void Params(TaskRegistry::Declaration<LoadWithCustomPath<T>> d) {
    LoadParams<LoadWithCustomPath<T>, T>(d);
}
template <class T>
void Params(TaskRegistry::Declaration<LoadSimple<T>> d) {
    LoadParams<LoadSimple<T>, T>(d);
}

} // namespace

// Each of the seven value task families is registered for the same eight types. A new type needs a
// line in every family that should support it, and for Load also a value codec, since its log line
// uses one.
NH_REGISTER_TASKS(GraphStorage) {
    // The blackboard tasks declare no parameters: the agent they run on supplies both the board
    // and the key.
    nh::TaskRegistry::Action<SaveBlackboard>("SaveBlackboard");
    nh::TaskRegistry::Action<LoadBlackboard>("LoadBlackboard");
    Params(nh::TaskRegistry::Action<Save<bool>>("SaveBool"));
    Params(nh::TaskRegistry::Action<Save<int>>("SaveInt"));
    Params(nh::TaskRegistry::Action<Save<float>>("SaveFloat"));
    Params(nh::TaskRegistry::Action<Save<std::string>>("SaveString"));
    Params(nh::TaskRegistry::Action<Save<nh::Vector2>>("SaveVector2"));
    Params(nh::TaskRegistry::Action<Save<nh::Vector3>>("SaveVector3"));
    Params(nh::TaskRegistry::Action<Save<nh::Quaternion>>("SaveQuaternion"));
    Params(nh::TaskRegistry::Action<Save<nh::Color>>("SaveColor"));
    Params(nh::TaskRegistry::Action<SaveWithKey<bool>>("SaveWithKeyBool"));
    Params(nh::TaskRegistry::Action<SaveWithKey<int>>("SaveWithKeyInt"));
    Params(nh::TaskRegistry::Action<SaveWithKey<float>>("SaveWithKeyFloat"));
    Params(nh::TaskRegistry::Action<SaveWithKey<std::string>>("SaveWithKeyString"));
    Params(nh::TaskRegistry::Action<SaveWithKey<nh::Vector2>>("SaveWithKeyVector2"));
    Params(nh::TaskRegistry::Action<SaveWithKey<nh::Vector3>>("SaveWithKeyVector3"));
    Params(nh::TaskRegistry::Action<SaveWithKey<nh::Quaternion>>("SaveWithKeyQuaternion"));
    Params(nh::TaskRegistry::Action<SaveWithKey<nh::Color>>("SaveWithKeyColor"));
    Params(nh::TaskRegistry::Action<SaveWithKeyCustomPath<bool>>("SaveWithKeyCustomPathBool"));
    Params(nh::TaskRegistry::Action<SaveWithKeyCustomPath<int>>("SaveWithKeyCustomPathInt"));
    Params(nh::TaskRegistry::Action<SaveWithKeyCustomPath<float>>("SaveWithKeyCustomPathFloat"));
    Params(nh::TaskRegistry::Action<SaveWithKeyCustomPath<std::string>>("SaveWithKeyCustomPathString"));
    Params(nh::TaskRegistry::Action<SaveWithKeyCustomPath<nh::Vector2>>("SaveWithKeyCustomPathVector2"));
    Params(nh::TaskRegistry::Action<SaveWithKeyCustomPath<nh::Vector3>>("SaveWithKeyCustomPathVector3"));
    Params(nh::TaskRegistry::Action<SaveWithKeyCustomPath<nh::Quaternion>>("SaveWithKeyCustomPathQuaternion"));
    Params(nh::TaskRegistry::Action<SaveWithKeyCustomPath<nh::Color>>("SaveWithKeyCustomPathColor"));
    Params(nh::TaskRegistry::Action<SaveAchievementProgress<bool>>("SaveAchievementProgressBool"));
    Params(nh::TaskRegistry::Action<SaveAchievementProgress<int>>("SaveAchievementProgressInt"));
    Params(nh::TaskRegistry::Action<SaveAchievementProgress<float>>("SaveAchievementProgressFloat"));
    Params(nh::TaskRegistry::Action<SaveAchievementProgress<std::string>>("SaveAchievementProgressString"));
    Params(nh::TaskRegistry::Action<SaveAchievementProgress<nh::Vector2>>("SaveAchievementProgressVector2"));
    Params(nh::TaskRegistry::Action<SaveAchievementProgress<nh::Vector3>>("SaveAchievementProgressVector3"));
    Params(nh::TaskRegistry::Action<SaveAchievementProgress<nh::Quaternion>>("SaveAchievementProgressQuaternion"));
    Params(nh::TaskRegistry::Action<SaveAchievementProgress<nh::Color>>("SaveAchievementProgressColor"));
    // From here on come the loading tasks; a name's ending gives the value type, which has to
    // match the type the entry was saved with, so SaveFloat pairs with LoadFloat.
    Params(nh::TaskRegistry::Action<Load<bool>>("LoadBool"));
    Params(nh::TaskRegistry::Action<Load<int>>("LoadInt"));
    Params(nh::TaskRegistry::Action<Load<float>>("LoadFloat"));
    Params(nh::TaskRegistry::Action<Load<std::string>>("LoadString"));
    Params(nh::TaskRegistry::Action<Load<nh::Vector2>>("LoadVector2"));
    Params(nh::TaskRegistry::Action<Load<nh::Vector3>>("LoadVector3"));
    Params(nh::TaskRegistry::Action<Load<nh::Quaternion>>("LoadQuaternion"));
    Params(nh::TaskRegistry::Action<Load<nh::Color>>("LoadColor"));
    Params(nh::TaskRegistry::Action<LoadWithCustomPath<bool>>("LoadWithCustomPathBool"));
    Params(nh::TaskRegistry::Action<LoadWithCustomPath<int>>("LoadWithCustomPathInt"));
    Params(nh::TaskRegistry::Action<LoadWithCustomPath<float>>("LoadWithCustomPathFloat"));
    Params(nh::TaskRegistry::Action<LoadWithCustomPath<std::string>>("LoadWithCustomPathString"));
    Params(nh::TaskRegistry::Action<LoadWithCustomPath<nh::Vector2>>("LoadWithCustomPathVector2"));
    Params(nh::TaskRegistry::Action<LoadWithCustomPath<nh::Vector3>>("LoadWithCustomPathVector3"));
    Params(nh::TaskRegistry::Action<LoadWithCustomPath<nh::Quaternion>>("LoadWithCustomPathQuaternion"));
    Params(nh::TaskRegistry::Action<LoadWithCustomPath<nh::Color>>("LoadWithCustomPathColor"));
    Params(nh::TaskRegistry::Action<LoadSimple<bool>>("LoadSimpleBool"));
    Params(nh::TaskRegistry::Action<LoadSimple<int>>("LoadSimpleInt"));
    Params(nh::TaskRegistry::Action<LoadSimple<float>>("LoadSimpleFloat"));
    Params(nh::TaskRegistry::Action<LoadSimple<std::string>>("LoadSimpleString"));
    Params(nh::TaskRegistry::Action<LoadSimple<nh::Vector2>>("LoadSimpleVector2"));
    Params(nh::TaskRegistry::Action<LoadSimple<nh::Vector3>>("LoadSimpleVector3"));
    Params(nh::TaskRegistry::Action<LoadSimple<nh::Quaternion>>("LoadSimpleQuaternion"));
    Params(nh::TaskRegistry::Action<LoadSimple<nh::Color>>("LoadSimpleColor"));
    nh::TaskRegistry::Action<SyncAchievements>("SyncAchievements");
    nh::TaskRegistry::Action<SaveConfigSetting>("SaveConfigSetting")
        .Param("key", &SaveConfigSetting::key)
        .Param("data", &SaveConfigSetting::data);
    nh::TaskRegistry::Action<SavePerfsInt>("SavePerfsInt")
        .Param("data", &SavePerfsInt::data)
        .Param("path", &SavePerfsInt::path);
    nh::TaskRegistry::Action<LoadPerfsInt>("LoadPerfsInt")
        .Param("path", &LoadPerfsInt::path)
        .Param("loadedData", &LoadPerfsInt::loadedData)
        .Param("Default", &LoadPerfsInt::Default);
    nh::TaskRegistry::Action<SaveCheckPoint>("SaveCheckPoint").Param("checkPoint", &SaveCheckPoint::checkPoint);
    nh::TaskRegistry::Action<LoadCheckPoint>("LoadCheckPoint").Param("checkPoint", &LoadCheckPoint::checkPoint);
}

} // namespace GraphTasks
