/*
 * Checks the graph tasks that store and load values, blackboards and checkpoints. Values go either
 * to the current save slot or to a progress file shared by all slots, and in both cases they sit
 * in memory first and reach the disk only when a write is made. The tests run a task through the
 * fixture's context, then look in the cache, on disk or through a matching load task. Switching
 * slots with SetCache and dropping memory with Reset show where a value really lives.
 */
#include "flow/save/GraphStorageTasks.h"

#include <gtest/gtest.h>

#include <tuple>

#include "core/hub/Message.h"
#include "core/save/SaveFile.h"
#include "engine/graph/Blackboard.h"
#include "engine/graph/TaskRegistry.h"
#include "engine/store/KeyValueFile.h"
#include "engine/store/PlayerPrefs.h"
#include "flow/save/SavingManager.h"
#include "tests/flow/save/SaveSlotFolder.h"

namespace {

using namespace GraphTasks;

// A plain function and a global count, because this listener is bound without an object. The test
// has to zero the count itself.
int postponed = 0;
void CountPostponed() { ++postponed; }

class GraphStorageTasksTest : public nh::test::SaveSlotFixture {
protected:
    // A graph agent with a blackboard, as the tasks of a level graph see it.
    nh::Blackboard& Agent(const std::string& name) {
        // Creates a new object on each call, even for a name used before, and makes it the agent
        // for the tasks that run next. Blackboard tests rely on this to save from one "Kennel" and
        // load into another.
        nh::GameObject& object = Make(name);
        context.agent = &object;
        return object.AddComponent<nh::Blackboard>();
    }
    // Hands over the context on every run, so the task works on whichever agent was made last.
    template <class T>
    nh::Status Run(T& task) {
        task.SetContext(&context);
        return task.Tick();
    }
    template <class T>
    T LoadFromSlot(const std::string& key, const T& fallback) {
        GraphTasks::Load<T> load;
        load.key = key;
        load.Default = fallback;
        EXPECT_EQ(Run(load), nh::Status::Success);
        return *load.loadedData;
    }

    nh::GraphContext context;
};

TEST_F(GraphStorageTasksTest, EveryValueTypeRoundTripsThroughTheSlotFileAndTheProgressFile) {
    const auto values = std::make_tuple(true, 42, 2.5f, std::string("cellar"), nh::Vector2{1, 2}, nh::Vector3{1, 2, 3},
                                        nh::Quaternion{0, 0.7071068f, 0, 0.7071068f}, nh::Color{0.1f, 0.2f, 0.3f, 1});
    std::apply(
        [&](const auto&... value) {
            (
                [&] {
                    using T = std::decay_t<decltype(value)>;
                    // The key is built from the value's own text, which gives each type a key of
                    // its own in the slot.
                    const std::string key = "key_" + nh::Value(nh::ValueCodec<T>::To(value)).ToString();
                    GraphTasks::Save<T> save;
                    save.path = key;
                    save.data = value;
                    EXPECT_EQ(Run(save), nh::Status::Success);
                    // The fallback is T{}, which differs from every value in the tuple, so a load
                    // that found nothing can't pass as a round trip.
                    EXPECT_EQ(LoadFromSlot<T>(key, T{}), value) << key;

                    // The same key is used again for the progress file, and LoadSimple has to find
                    // there what this task stored.
                    SaveWithKeyCustomPath<T> progress;
                    progress.key = key;
                    progress.data = value;
                    Run(progress);
                    LoadSimple<T> simple;
                    simple.key = key;
                    Run(simple);
                    EXPECT_EQ(*simple.loadedData, value) << key << " in the progress file";
                }(),
                ...);
        },
        values);
    // Registered under the kind's name, so graph files reach every instance.
    for (const char* name : {"SaveBool", "LoadQuaternion", "SaveWithKeyString", "SaveWithKeyCustomPathColor",
                             "SaveAchievementProgressInt", "LoadWithCustomPathVector3", "LoadSimpleFloat"})
        EXPECT_NE(nh::TaskRegistry::Find(name), nullptr) << name;
}

TEST_F(GraphStorageTasksTest, LoadGivesTheDefaultForAKeyNeverStoredOrOfAnotherType) {
    EXPECT_EQ(LoadFromSlot<int>("KeypadPuzzleSolved", 7), 7);
    // The same key now holds a bool. Asking for an int must give the default 7 and not a converted
    // 1, while asking for a bool still finds the stored value.
    SaveFile::GetCache().Save("KeypadPuzzleSolved", true);
    EXPECT_EQ(LoadFromSlot<int>("KeypadPuzzleSolved", 7), 7) << "a bool is not read as an int";
    EXPECT_TRUE(LoadFromSlot<bool>("KeypadPuzzleSolved", false));
}

TEST_F(GraphStorageTasksTest, LoadingABunkerFlagLogsItsValue) {
    // Written straight to the cache, so the load is the only task that runs before the log is
    // read.
    SaveFile::GetCache().Save("inBunker_dog", true);
    LoadFromSlot<bool>("inBunker_dog", false);
    EXPECT_TRUE(log.Contains("%%% inBunker: true"));
}

TEST_F(GraphStorageTasksTest, SaveWithKeyPostponesThePendingWriteAndWritesNothingItself) {
    postponed = 0;
    Message::SaveSynchDelay.Add(&CountPostponed);
    SaveWithKey<bool> save;
    save.key = std::string("KeypadPuzzleSolved");
    save.data = true;
    Run(save);
    // Unbound before the checks, so the shared event doesn't keep the counter whatever their
    // outcome.
    Message::SaveSynchDelay.Remove(&CountPostponed);
    EXPECT_EQ(postponed, 1);
    EXPECT_TRUE(SaveFile::GetCache().Load<bool>("KeypadPuzzleSolved", false));
    EXPECT_FALSE(SaveFile::FileExists("SaveFile")) << "the value reaches the disk with the next save's write";
}

TEST_F(GraphStorageTasksTest, ProgressValuesAreTheSameForEverySlotAndReachTheDiskWhenAsked) {
    // Saved while slot 1 is current and read back under slot 2, so the value can't be kept in the
    // slot's own data.
    SaveFile::SetCache(1);
    SaveWithKeyCustomPath<int> kept;
    kept.key = std::string("SecretsFound");
    kept.data = 3;
    Run(kept);
    EXPECT_FALSE(SaveFile::FileExists("AchievementProgress")) << "no ForceSync: memory only";
    SaveFile::SetCache(2);
    LoadWithCustomPath<int> read;
    read.key = std::string("SecretsFound");
    Run(read);
    EXPECT_EQ(*read.loadedData, 3);

    SaveAchievementProgress<int> synced;
    synced.key = std::string("SecretsFound");
    synced.data = 4;
    Run(synced);
    // An ASSERT, because without the file the read after Reset would prove nothing.
    ASSERT_TRUE(SaveFile::FileExists("AchievementProgress"));
    // Drops what is held in memory, so the 4 loaded next has to come from the disk.
    SaveFile::Reset();
    LoadPerfsInt perfs;
    perfs.path = std::string("SecretsFound");
    Run(perfs);
    EXPECT_EQ(*perfs.loadedData, 4) << "read back from the encrypted file on disk";
}

TEST_F(GraphStorageTasksTest, ABlackboardRoundTripsUnderItsObjectNameOnly) {
    nh::Blackboard& saved = Agent("Kennel");
    saved.Set("isFree", true);
    saved.Set("barks", 3);
    SaveBlackboard save;
    Run(save);
    EXPECT_TRUE(SaveFile::GetCache().KeyExists("Kennel"));
    EXPECT_EQ(nh::PlayerPrefs::Of(world()).GetString("Kennel"), SaveFile::GetCache().Load<std::string>("Kennel", ""))
        << "the framework's save keeps its copy in the player preferences";

    // Making "Shed" also makes it the agent, so the load looks under that name. Nothing was saved
    // there: the task logs it and leaves the blackboard alone.
    nh::Blackboard& other = Agent("Shed");
    other.Set("isFree", false);
    LoadBlackboard missing;
    Run(missing);
    EXPECT_TRUE(log.Contains("No data to load blackboard variables from key Shed"));
    EXPECT_FALSE(other.Get<bool>("isFree"));

    // A different object with the saved name, as after a scene is loaded again: the name is the
    // key, not the object. isFree starts as false so that the true can only come from the saved
    // text.
    nh::Blackboard& restored = Agent("Kennel");
    restored.Set("isFree", false);
    restored.Set("onlyInTheScene", 1.5f);
    LoadBlackboard load;
    EXPECT_EQ(Run(load), nh::Status::Success);
    EXPECT_TRUE(restored.Get<bool>("isFree"));
    EXPECT_EQ(restored.Get<int>("barks"), 3);
    // Loading replaces the whole set of variables instead of merging into it.
    EXPECT_EQ(restored.Find("onlyInTheScene"), nullptr) << "variables the text lacks are dropped";
}

TEST_F(GraphStorageTasksTest, ADamagedBlackboardTextLeavesTheBlackboardAsItWas) {
    // One of these texts breaks off inside a variable; another is complete JSON but has version 9.
    // A load must not change the blackboard before the whole text has been accepted, and it still
    // reports Success so that the graph goes on.
    for (const char* text : {"", "{\"version\": 1, \"variables\": [{\"name\": \"isFree\"", "{\"version\": 9}"}) {
        SaveFile::GetCache().Save("Kennel", std::string(text));
        nh::Blackboard& board = Agent("Kennel");
        board.Set("isFree", true);
        LoadBlackboard load;
        EXPECT_EQ(Run(load), nh::Status::Success) << text;
        EXPECT_TRUE(board.Get<bool>("isFree")) << text;
    }
    // Checked once after the loop, so it shows that at least one of the texts was reported, not
    // each of them.
    EXPECT_TRUE(log.Contains("SaveFile: Kennel")) << "the error names the slot file and the key";
}

TEST_F(GraphStorageTasksTest, CheckPointTasksCopyTheSaveSystemsCheckPoint) {
    SaveCheckPoint save;
    save.checkPoint = 2;
    Run(save);
    EXPECT_EQ(SavingManager::CheckPoint, 2);
    // Changed behind the tasks' back after 2 was saved. The load must give 0, which shows that it
    // reads the save system's current value and not a copy kept by the save task.
    SavingManager::CheckPoint = 0;
    LoadCheckPoint load;
    Run(load);
    EXPECT_EQ(*load.checkPoint, 0);
}

TEST_F(GraphStorageTasksTest, SaveConfigSettingStoresNothingAndSaysSo) {
    SaveConfigSetting task;
    task.key = std::string("vSync");
    task.data = true;
    // Success although nothing is stored, so a graph using this task carries on; the log line is
    // the only sign.
    EXPECT_EQ(Run(task), nh::Status::Success);
    EXPECT_FALSE(SaveFile::GetConfig().KeyExists("vSync"));
    EXPECT_TRUE(log.Contains("SaveConfigSetting stores nothing"));
}

} // namespace
