/*
 * Writes slot files with chosen contents, runs the save system's load on them and checks what
 * reaches the game's static values, objects and graphs. Most tests fill the slot through the
 * SaveFile cache, sync it to disk, add a SavingManager, wire up the objects it should restore and
 * call LoadGame directly. The tests of the load request go through LoadSavedGame instead, which
 * needs real scenes, so a small scene source builds them in code. Values that should be restored
 * or left alone start from something recognisable, so a step that was skipped or wrongly applied
 * shows.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "core/modes/DifficultyManager.h"
#include "core/save/SaveFile.h"
#include "engine/graph/Blackboard.h"
#include "engine/graph/Graph.h"
#include "engine/graph/GraphLoader.h"
#include "engine/graph/GraphOwner.h"
#include "engine/object/SceneManager.h"
#include "engine/store/DataFolder.h"
#include "engine/time/Scheduler.h"
#include "engine/time/Time.h"
#include "flow/save/SavingManager.h"
#include "interactables/AlarmClockSet.h"
#include "interactables/PickLock.h"
#include "interactables/RevolverInteractable.h"
#include "interactables/decl/LockpickItem.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

namespace fs = std::filesystem;

// Scenes built in code: the build list of the game (start-up, house, the house a saved game loads
// into), each scene holding one save system.
class CodeScenes : public SceneSource {
public:
    bool Exists(std::string_view name) const override {
        return name == "StartUp" || name == "House" || name == "HouseLoad";
    }
    // The object is named after its scene, for instance "HouseSaving", which is the name LoadHouse
    // looks up.
    bool Build(std::string_view name, Scene& scene, std::string&) override {
        World::Current().CreateObject(std::string(name) + "Saving", nullptr, &scene).AddComponent<SavingManager>();
        return true;
    }
};

// A graph that waits in one state, with the flags the save system reads and sets.
const char* Waiting = R"({"version": 1, "type": "StateMachine",
  "variables": [{"name": "isDead", "type": "Bool", "value": false},
                {"name": "OffTheTV", "type": "Bool", "value": false},
                {"name": "Day3", "type": "Bool", "value": false},
                {"name": "isFree", "type": "Bool", "value": true}],
  "states": [{"name": "Wait"}]})";

// The events a graph hears, in order.
struct HeardEvents : GraphEventListener {
    std::vector<std::string> names;
    bool OnGraphEvent(const GraphEvent& event) override {
        names.push_back(event.name);
        return true;
    }
};

// A real, empty data folder per test, the slot facade forgotten around it.
class SavingManagerLoadTest : public WorldFixture {
protected:
    // Process id and test name together keep tests that run side by side in separate folders, and
    // the first remove_all clears what an earlier run may have left under the same name. The order
    // of the build list matters: it gives "HouseLoad" index 2, the one the load request goes to.
    SavingManagerLoadTest() {
        folder = fs::temp_directory_path() / ("nh-load-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        DataFolder::Set(folder.string());
        SaveFile::Reset();
        world().SetSceneSource(std::make_shared<CodeScenes>());
        world().SetBuildList({"StartUp", "House", "HouseLoad"});
    }
    ~SavingManagerLoadTest() override {
        SaveFile::Reset();
        DataFolder::Reset();
        fs::remove_all(folder);
    }
    // Reads the raw file, past the storage facade, so damaged contents can be compared byte for
    // byte. A missing file gives an empty string.
    std::string Bytes(const std::string& name) const {
        std::ifstream in(folder / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void WriteBytes(const std::string& name, const std::string& bytes) const {
        std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    // Loads the scene at once and steps one frame so that its manager has started. The returned
    // reference belongs to the scene and must not be used after another scene has replaced it.
    SavingManager& LoadHouse() {
        std::string error;
        EXPECT_TRUE(world().LoadSceneNow("House", LoadSceneMode::Single, &error)) << error;
        Step();
        return *GameObject::Find("HouseSaving")->GetComponent<SavingManager>();
    }

    // A running graph on its own object that records what it hears.
    GraphOwner& Graphed(const std::string& name, HeardEvents& heard) {
        // The listener is added after StartGraph, so nothing raised during the start is recorded.
        // The owner is handed a pointer to `heard`, not a copy, so the caller has to keep it alive
        // while events are sent.
        GameObject& object = Make(name);
        GraphOwner& owner = object.AddComponent<GraphOwner>();
        owner.SetGraph(LoadGraphText(Waiting, "Waiting.json").graph);
        owner.StartGraph();
        owner.AddListener(&heard);
        return owner;
    }
    // Slot 0 on disk holding what `write` puts in it.
    void SaveSlot(const std::function<void(KeyValueFile&)>& write) {
        // `write` fills the cache through a reference, and SyncCache_Save then puts it on disk, so
        // the LoadGame that follows finds the slot as a finished save would have left it.
        SaveFile::Reset();
        SaveFile::SetCache(0);
        write(SaveFile::GetCache());
        SaveFile::SyncCache_Save();
    }

    fs::path folder;
};

TEST_F(SavingManagerLoadTest, MissingAndMistypedKeysLoadTheirDefaults) {
    // Every value starts away from its default, so a default that is not applied shows.
    auto setAway = [] {
        SavingManager::playTime = 77;
        SavingManager::destroyedTVs = 3;
        OrsolinClone::PickLock::savedLockpickHealth = 12;
        RevolverInteractable::Bullets = 9;
        ::LockpickItem::lockpickCount = 4;
        DifficultyManager::CurrentDifficulty = DifficultyLevel::Hard;
    };
    struct Case {
        const char* what;
        std::function<void(KeyValueFile&)> write;
    };
    const Case cases[] = {
        {"no keys but one unrelated", [](KeyValueFile& f) { f.Save("SomethingElse", 1); }},
        {"keys of the wrong type",
         [](KeyValueFile& f) {
             // Each value has a type other than the one a save uses for that key, as
             // SavedValuesAreLoadedBack shows them. Near misses count as wrong too: 2.5 for
             // Bullets must give the default 0, not 2, and the number 2 is no difficulty name.
             f.Save("ElapsedTime", std::string("an hour"));
             f.Save("LockPickHealth", true);
             f.Save("Bullets", 2.5f);
             f.Save("Paperclips", std::string("two"));
             f.Save("DifficultyLevel", 2);
             f.Save("TVsDestroyed", std::vector<int>{1});
         }},
        {"a difficulty that is no difficulty",
         [](KeyValueFile& f) { f.Save("DifficultyLevel", std::string("Brutal")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SaveFile::Reset();
        SaveFile::SetCache(0);
        c.write(SaveFile::GetCache());
        SaveFile::SyncCache_Save();
        SavingManager& saving = Make("Saving").AddComponent<SavingManager>();
        // Set right before the load, after the component was added, so nothing the manager does on
        // creation can hide a default that LoadGame failed to apply.
        setAway();
        saving.LoadGame();
        EXPECT_EQ(SavingManager::playTime, 0);
        EXPECT_EQ(SavingManager::destroyedTVs, 0);
        EXPECT_FLOAT_EQ(OrsolinClone::PickLock::savedLockpickHealth, 100);
        EXPECT_EQ(RevolverInteractable::Bullets, 0);
        EXPECT_EQ(::LockpickItem::lockpickCount, 0);
        EXPECT_EQ(DifficultyManager::CurrentDifficulty, DifficultyLevel::Medium);
        EXPECT_EQ(log.Count(LogLevel::Error), 0);
        // Destroy takes effect later, so the step lets this manager go before the next case makes
        // its own.
        world().Destroy(saving.gameObject());
        Step();
    }
}

TEST_F(SavingManagerLoadTest, SavedValuesAreLoadedBack) {
    SaveFile::SetCache(1);
    KeyValueFile& file = SaveFile::GetCache();
    // All of these differ from the defaults checked in the test above, such as 55 against a health
    // of 100 and Hard against Medium, so falling back to a default cannot pass for a load.
    file.Save("ElapsedTime", 3909.0);
    file.Save("LockPickHealth", 55.0f);
    file.Save("Bullets", 7);
    file.Save("Paperclips", 2);
    file.Save("DifficultyLevel", std::string("Hard"));
    file.Save("TVsDestroyed", 2);
    SaveFile::SyncCache_Save();
    SaveFile::SetCache(1);
    SavingManager& saving = Make("Saving").AddComponent<SavingManager>();
    saving.LoadGame();
    EXPECT_EQ(SavingManager::playTime, 3909);
    EXPECT_FLOAT_EQ(OrsolinClone::PickLock::savedLockpickHealth, 55);
    EXPECT_EQ(RevolverInteractable::Bullets, 7);
    EXPECT_EQ(::LockpickItem::lockpickCount, 2);
    EXPECT_EQ(DifficultyManager::CurrentDifficulty, DifficultyLevel::Hard) << "with no difficulty controller too";
    EXPECT_EQ(SavingManager::destroyedTVs, 2);
}

TEST_F(SavingManagerLoadTest, ADamagedSlotIsRefusedByNameRestoresNothingAndIsLeftAsItIs) {
    SaveFile::SetCache(2);
    SaveFile::GetCache().Save("Bullets", 7);
    SaveFile::SyncCache_Save();
    const std::string whole = Bytes("SaveFile2");
    struct Case {
        const char* what;
        std::string bytes;
        const char* problem;
    };
    std::string newer = whole;
    // Raising the byte at index 8 makes the file claim a newer version. The bytes in front of it
    // stay as they were, so it is still recognised as a key-value file and fails for its version
    // alone.
    newer[8] = char(newer[8] + 1);
    const Case cases[] = {{"truncated", whole.substr(0, whole.size() / 2), "truncated"},
                          {"another version", newer, "newer version"},
                          {"not a slot file", "Bullets=7", "not a key-value file"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes("SaveFile2", c.bytes);
        SaveFile::SetCache(2);
        SavingManager& saving = Make("Saving").AddComponent<SavingManager>();
        // 3 is neither the saved 7 nor the default 0, so both a restore and a reset to defaults
        // would show.
        RevolverInteractable::Bullets = 3;
        // Without this, an error logged by the previous case could satisfy the check for the
        // slot's name.
        log.Clear();
        saving.LoadGame();
        EXPECT_EQ(RevolverInteractable::Bullets, 3) << "nothing is restored";
        EXPECT_TRUE(log.Contains(LogLevel::Error, "Save slot 'SaveFile2'"));
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.problem));
        EXPECT_EQ(Bytes("SaveFile2"), c.bytes);
        EXPECT_FALSE(fs::exists(folder / "SaveFile2.bak"));
        world().Destroy(saving.gameObject());
        Step();
    }
}

TEST_F(SavingManagerLoadTest, TheLoadRequestWaitsHalfARealSecondThenStopsEveryRoutineAndLoadsBuildIndexTwo) {
    SavingManager& saving = LoadHouse();
    SavingManager::CheckPoint = 0;
    int ticks = 0;
    // The lambda captures nothing and takes the counter as a parameter. A coroutine copies its
    // parameters into its own frame, while captures would stay in the lambda object, a temporary
    // that is gone once this statement ends and long before the routine resumes.
    const RoutineHandle other = Scheduler::Run(
        [](int* count) -> Routine {
            while (true) {
                ++*count;
                co_await NextFrame();
            }
        }(&ticks),
        "SomeTag");
    Time::SetTimeScale(0); // a paused game still loads
    saving.LoadSavedGame();
    // 0.4 s is still short of the half second, so the house must be active and the other routine
    // running. The next 0.2 s bring the total to 0.6 s, and one more frame leaves room for the
    // scene change. From then on `saving` refers to a manager that left with its scene.
    StepSeconds(0.4f, 0.05f);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "House");
    EXPECT_TRUE(Scheduler::IsRunning(other));
    EXPECT_EQ(SavingManager::CheckPoint, 0);
    StepSeconds(0.2f, 0.05f);
    Step(0.05f);
    EXPECT_FALSE(Scheduler::IsRunning(other)) << "every scheduler routine, whatever its tag";
    EXPECT_EQ(SavingManager::CheckPoint, 2);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "HouseLoad");
    EXPECT_EQ(SceneManager::GetActiveScene()->buildIndex(), 2);
    Time::SetTimeScale(1);
}

TEST_F(SavingManagerLoadTest, TheLoadRequestWritesAWaitingSaveBeforeItReadsTheSlot) {
    SavingManager& saving = LoadHouse();
    saving.SaveGameFile(1);
    ASSERT_TRUE(saving.HasPendingWrite());
    EXPECT_FALSE(fs::exists(folder / "SaveFile1"));
    // No time passes between the request and the checks, so the file can only come from the
    // request itself and not from the delayed write.
    saving.LoadSavedGame();
    EXPECT_TRUE(fs::exists(folder / "SaveFile1")) << "written at once, not lost with the scene";
    EXPECT_FALSE(saving.HasPendingWrite());
}

TEST_F(SavingManagerLoadTest, ADamagedSlotRefusesTheLoadRequestAndThePlayerStaysInTheHouse) {
    SavingManager& saving = LoadHouse();
    // These eight bytes end just before index 8, the byte that the damaged-slot test raises to get
    // a newer version, so the file stops where its version should begin.
    WriteBytes("SaveFile", "NHKVSTOR");
    SaveFile::SetCache(0);
    saving.LoadSavedGame();
    // Twice the half second that an accepted request waits, so a load that had been started would
    // have changed the scene by now.
    StepSeconds(1.0f, 0.05f);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "House");
    EXPECT_NE(SavingManager::CheckPoint, 2);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Save slot 'SaveFile'"));
    EXPECT_EQ(Bytes("SaveFile"), "NHKVSTOR");
}

TEST_F(SavingManagerLoadTest, TheRopeHearsTheEventOfItsSavedStateAndNothingForTheFirstState) {
    // Only 1 and 2 have an event, named "Load" plus the number. The first state 0, the unknown
    // state 3 and a missing key must all leave the rope silent.
    const std::pair<std::function<void(KeyValueFile&)>, std::vector<std::string>> cases[] = {
        {[](KeyValueFile& f) { f.Save("RopeState", 0); }, {}},
        {[](KeyValueFile& f) { f.Save("RopeState", 1); }, {"Load1"}},
        {[](KeyValueFile& f) { f.Save("RopeState", 2); }, {"Load2"}},
        {[](KeyValueFile& f) { f.Save("RopeState", 3); }, {}},
        {[](KeyValueFile& f) { f.Save("Other", 1); }, {}},
    };
    for (const auto& [write, expected] : cases) {
        SaveSlot(write);
        HeardEvents heard;
        GraphOwner& rope = Graphed("Rope", heard);
        SavingManager& saving = Make("Saving").AddComponent<SavingManager>();
        saving.ropePuzzle = &rope.gameObject();
        saving.LoadGame();
        EXPECT_EQ(heard.names, expected);
        // The rope points to `heard`, which lives for one pass of the loop, so both objects are
        // destroyed and a frame is stepped before the pass ends.
        world().Destroy(saving.gameObject());
        world().Destroy(rope.gameObject());
        Step();
    }
}

TEST_F(SavingManagerLoadTest, ASavedAlarmTimeAboveZeroSetsTheClockAndMinusOneZeroOrNoneLeaveItUnset) {
    struct Case {
        const char* name;
        std::function<void(KeyValueFile&)> write;
        bool set;
    };
    // The saved time alone decides. In the third case the counter is 4 but the time is 0, so the
    // clock stays unset and its counter must remain 0 instead of taking the 4.
    const Case cases[] = {
        {"set, 12.5 s into 90", [](KeyValueFile& f) { f.Save("AlarmCounter", 12.5f), f.Save("AlarmTime", 90); }, true},
        {"saved unset (-1)", [](KeyValueFile& f) { f.Save("AlarmCounter", -1.0f), f.Save("AlarmTime", -1); }, false},
        {"a time of 0", [](KeyValueFile& f) { f.Save("AlarmCounter", 4.0f), f.Save("AlarmTime", 0); }, false},
        {"no alarm keys", [](KeyValueFile& f) { f.Save("Other", 1); }, false},
    };
    for (const Case& c : cases) {
        SaveSlot(c.write);
        auto& clock = Make("AlarmClock").AddComponent<AlarmClockSet>();
        // 30 is none of the saved times, so a clock that should be left alone can be told from one
        // given 90, 0 or -1.
        clock.timeToAlarm = 30;
        SavingManager& saving = Make("Saving").AddComponent<SavingManager>();
        saving.alarmClock = &clock;
        saving.LoadGame();
        EXPECT_EQ(clock.isSet, c.set) << c.name;
        EXPECT_EQ(clock.timeToAlarm, c.set ? 90 : 30) << c.name;
        EXPECT_EQ(clock.counter, c.set ? 12.5f : 0.0f) << c.name << ": the counter goes on from where it was";
        world().Destroy(saving.gameObject());
        world().Destroy(clock.gameObject());
        Step();
    }
}

TEST_F(SavingManagerLoadTest, TheKillerAndDogGraphsTakeTheirSavedFlagsBeforeTheyHearLoad) {
    // MotherDead goes to isDead, MotherDay3 to Day3 and isDogFree to the dog's isFree. Each saved
    // value is the opposite of what the graph starts with, so a flag that was not carried over
    // fails its check. MotherOffTV is left out to cover the missing key.
    SaveSlot([](KeyValueFile& f) {
        f.Save("MotherDead", true);
        f.Save("MotherDay3", true);
        f.Save("isDogFree", false);
    });
    HeardEvents killerHeard, dogHeard;
    GraphOwner& killer = Graphed("Killer", killerHeard);
    GraphOwner& dog = Graphed("Dog", dogHeard);
    SavingManager& saving = Make("Saving").AddComponent<SavingManager>();
    saving.OrsolinFSM = &killer;
    saving.DogFSM = &dog;
    saving.LoadGame();
    EXPECT_TRUE(killer.activeBlackboard()->Get<bool>("isDead"));
    EXPECT_FALSE(killer.activeBlackboard()->Get<bool>("OffTheTV")) << "a missing key is false";
    EXPECT_TRUE(killer.activeBlackboard()->Get<bool>("Day3"));
    EXPECT_FALSE(dog.activeBlackboard()->Get<bool>("isFree"));
    // The killer hears "Loaded" as well, after the captives are made again.
    EXPECT_EQ(killerHeard.names, (std::vector<std::string>{"Load", "Loaded"}));
    EXPECT_EQ(dogHeard.names, std::vector<std::string>{"Load"});
}

TEST_F(SavingManagerLoadTest, ASolvedKeypadHearsLoadSixGameSecondsLaterAndNotWhileTheGameIsPaused) {
    SaveSlot([](KeyValueFile& f) { f.Save("KeypadPuzzleSolved", true); });
    HeardEvents heard;
    GraphOwner& keypad = Graphed("Keypad", heard);
    SavingManager& saving = Make("Saving").AddComponent<SavingManager>();
    saving.KeypadPuzzle = &keypad;
    Step();
    saving.LoadGame();
    // Eight paused seconds are more than the six the keypad waits, so a delay on real time would
    // already have fired. Then 5.8 running seconds stay just short of six and the last 0.4 bring
    // them to 6.2.
    Time::SetTimeScale(0);
    StepSeconds(8.0f, 0.1f);
    EXPECT_TRUE(heard.names.empty()) << "paused game time holds it back";
    Time::SetTimeScale(1);
    StepSeconds(5.8f, 0.1f);
    EXPECT_TRUE(heard.names.empty());
    StepSeconds(0.4f, 0.1f);
    EXPECT_EQ(heard.names, std::vector<std::string>{"Load"});
}

TEST_F(SavingManagerLoadTest, ATakenBackpackAndARandomObjectGoneAtSaveTimeAreNotPutBackInPlay) {
    SaveSlot([](KeyValueFile& f) {
        // True means the backpack was already taken. The positions match randomlyPlaced by index,
        // and a zero vector marks an object that was gone at save time, so the second entry must
        // not be applied.
        f.Save("Backpack", true);
        f.Save("RandomPositions", std::vector<Vector3>{{1, 0, 2}, {}});
    });
    GameObject& backpack = Make("BackpackPickup");
    Transform& moved = Make("Photograph").transform();
    Transform& gone = Make("Matches").transform();
    // Placed away from the origin, because otherwise a zero vector applied by mistake could not be
    // noticed.
    gone.SetPosition({4, 0, 4});
    SavingManager& saving = Make("Saving").AddComponent<SavingManager>();
    saving.backPack = &backpack;
    saving.randomlyPlaced = {&moved, &gone};
    saving.LoadGame();
    EXPECT_FALSE(backpack.activeSelf()) << "it cannot be taken a second time";
    EXPECT_EQ(moved.position(), (Vector3{1, 0, 2}));
    EXPECT_EQ(gone.position(), (Vector3{4, 0, 4})) << "not sent to the origin";
}

} // namespace
} // namespace nh::test
