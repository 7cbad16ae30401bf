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

template <class T>
std::string Describe(const T& value) {
    return nh::Value(nh::ValueCodec<T>::To(value)).ToString();
}

template <class T>
T LoadOrDefault(const nh::KeyValueFile& file, const std::string& key, const T& fallback) {
    T value = fallback;
    return file.TryLoad(key, value) ? value : fallback;
}

} // namespace

void SaveBlackboard::OnExecute() {
    nh::GameObject* agent = agentObject();
    nh::Blackboard* board = agent ? agent->GetComponent<nh::Blackboard>() : nullptr;
    if (!board) {
        nh::Log::Warning("SaveBlackboard: no blackboard on ", agent ? agent->name() : std::string("the agent"),
                         "; nothing stored");
        EndAction(true);
        return;
    }
    const std::string& key = agent->name();
    SaveFile::GetCache().Save(key, board->Save(key));
    EndAction(true);
}

void LoadBlackboard::OnExecute() {
    nh::GameObject* agent = agentObject();
    nh::Blackboard* board = agent ? agent->GetComponent<nh::Blackboard>() : nullptr;
    const std::string key = agent ? agent->name() : std::string();
    nh::KeyValueFile& file = SaveFile::GetCache();
    std::string text;
    if (!board || !file.TryLoad(key, text) || text.empty()) {
        nh::Log::Info("No data to load blackboard variables from key ", key);
        EndAction(true);
        return;
    }
    // A text damaged on disk or written by another build must not wipe the graph's variables.
    std::string error;
    if (!board->Deserialize(text, &error, file.name() + ": " + key))
        nh::Log::Error("LoadBlackboard: ", error, "; the blackboard of ", key, " is left as it was");
    EndAction(true);
}

template <class T>
void Save<T>::OnExecute() {
    SaveFile::GetCache().Save(*path, *data);
    EndAction(true);
}

template <class T>
void SaveWithKey<T>::OnExecute() {
    SaveFile::GetCache().Save(*key, *data);
    Message::SaveSynchDelay.Raise();
    EndAction(true);
}

template <class T>
void SaveWithKeyCustomPath<T>::OnExecute() {
    SaveFile::GetAchievementFile().Save(*key, *data);
    if (*ForceSync) SaveFile::SyncAchievement();
    EndAction(true);
}

template <class T>
void SaveAchievementProgress<T>::OnExecute() {
    SaveFile::GetAchievementFile().Save(*key, *data);
    SaveFile::SyncAchievement();
    EndAction(true);
}

template <class T>
void Load<T>::OnExecute() {
    const std::string name = *key;
    const T value = LoadOrDefault(SaveFile::GetCache(), name, *Default);
    loadedData.Set(value);
    if (name.find("inBunker") != std::string::npos) nh::Log::Info("%%% inBunker: ", Describe(value));
    EndAction(true);
}

template <class T>
void LoadWithCustomPath<T>::OnExecute() {
    this->loadedData.Set(LoadOrDefault(SaveFile::GetAchievementFile(), *this->key, *this->Default));
    this->EndAction(true);
}

void SyncAchievements::OnExecute() {
    SaveFile::SyncAchievement();
    EndAction(true);
}

void SaveConfigSetting::OnExecute() {
    nh::Log::Warning("SaveConfigSetting stores nothing (key '", *key, "'); the settings menu writes \"Config\"");
    EndAction(true);
}

void SavePerfsInt::OnExecute() {
    SaveFile::GetAchievementFile().Save(*path, *data);
    EndAction(true);
}

void LoadPerfsInt::OnExecute() {
    loadedData.Set(LoadOrDefault(SaveFile::GetAchievementFile(), *path, *Default));
    EndAction(true);
}

void SaveCheckPoint::OnExecute() {
    SavingManager::CheckPoint = *checkPoint;
    EndAction(true);
}

void LoadCheckPoint::OnExecute() {
    checkPoint.Set(SavingManager::CheckPoint);
    EndAction(true);
}

namespace {

template <class T>
void RegisterValueTasks(const std::string& kind) {
    using nh::TaskRegistry;
    TaskRegistry::Action<Save<T>>("Save" + kind).Param("data", &Save<T>::data).Param("path", &Save<T>::path);
    TaskRegistry::Action<SaveWithKey<T>>("SaveWithKey" + kind)
        .Param("key", &SaveWithKey<T>::key)
        .Param("data", &SaveWithKey<T>::data)
        .Param("path", &SaveWithKey<T>::path);
    TaskRegistry::Action<SaveWithKeyCustomPath<T>>("SaveWithKeyCustomPath" + kind)
        .Param("key", &SaveWithKeyCustomPath<T>::key)
        .Param("data", &SaveWithKeyCustomPath<T>::data)
        .Param("path", &SaveWithKeyCustomPath<T>::path)
        .Param("ForceSync", &SaveWithKeyCustomPath<T>::ForceSync);
    TaskRegistry::Action<SaveAchievementProgress<T>>("SaveAchievementProgress" + kind)
        .Param("key", &SaveAchievementProgress<T>::key)
        .Param("data", &SaveAchievementProgress<T>::data);
    TaskRegistry::Action<Load<T>>("Load" + kind)
        .Param("key", &Load<T>::key)
        .Param("path", &Load<T>::path)
        .Param("loadedData", &Load<T>::loadedData)
        .Param("Default", &Load<T>::Default);
    TaskRegistry::Action<LoadWithCustomPath<T>>("LoadWithCustomPath" + kind)
        .Param("key", &LoadWithCustomPath<T>::key)
        .Param("path", &LoadWithCustomPath<T>::path)
        .Param("loadedData", &LoadWithCustomPath<T>::loadedData)
        .Param("Default", &LoadWithCustomPath<T>::Default);
    // LoadSimple's parameters are those it inherits, named as members of LoadSimple itself.
    using Simple = LoadSimple<T>;
    TaskRegistry::Action<Simple>("LoadSimple" + kind)
        .Param("key", static_cast<nh::Param<std::string> Simple::*>(&Simple::key))
        .Param("path", static_cast<nh::Param<std::string> Simple::*>(&Simple::path))
        .Param("loadedData", static_cast<nh::Param<T> Simple::*>(&Simple::loadedData))
        .Param("Default", static_cast<nh::Param<T> Simple::*>(&Simple::Default));
}

} // namespace

NH_REGISTER_TASKS(GraphStorage) {
    nh::TaskRegistry::Action<SaveBlackboard>("SaveBlackboard");
    nh::TaskRegistry::Action<LoadBlackboard>("LoadBlackboard");
    RegisterValueTasks<bool>("Bool");
    RegisterValueTasks<int>("Int");
    RegisterValueTasks<float>("Float");
    RegisterValueTasks<std::string>("String");
    RegisterValueTasks<nh::Vector2>("Vector2");
    RegisterValueTasks<nh::Vector3>("Vector3");
    RegisterValueTasks<nh::Quaternion>("Quaternion");
    RegisterValueTasks<nh::Color>("Color");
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
