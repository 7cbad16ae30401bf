/*
 * The achievement manager runs here over a two-entry list and a real folder on disk. Graph tasks,
 * the caller and the tracker all reach it through its static instance, and progress is kept in the
 * achievement file behind the SaveFile facade. Both outlive a test, so the fixture resets them
 * before and after. Unlocks are observed through log lines, which makes the exact wording of those
 * lines part of what is tested.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "core/achievements/AchievementCaller.h"
#include "core/achievements/AchievementLocalTaskTracker.h"
#include "core/achievements/AchievementManager.h"
#include "core/achievements/AchievementTasks.h"
#include "core/modes/DifficultyManager.h"
#include "core/save/SaveFile.h"
#include "engine/data/ResourceCache.h"
#include "engine/data/Resources.h"
#include "engine/store/DataFolder.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

namespace fs = std::filesystem;

// The process id and test name keep parallel runs apart, and `what` separates two folders within
// one test. Removing before creating clears anything an interrupted run left behind.
fs::path FreshFolder(const std::string& what) {
    fs::path folder = fs::temp_directory_path() / ("nh-" + what + "-" + std::to_string(::getpid()) + "-" +
                                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// A manager over a small list, a real empty data folder and the facade's files forgotten around it.
class AchievementTest : public WorldFixture {
protected:
    AchievementTest() : folder(FreshFolder("achievements")) {
        DataFolder::Set(folder.string());
        SaveFile::Reset();
        AchievementManager::instance = nullptr;
        DifficultyManager::CurrentDifficulty = DifficultyLevel::Medium;
    }
    // This body runs before the base class is torn down, so the static instance is cleared while
    // the world still exists. The facade is reset before its folder is deleted.
    ~AchievementTest() override {
        AchievementManager::instance = nullptr;
        DifficultyManager::CurrentDifficulty = DifficultyLevel::Medium;
        SaveFile::Reset();
        DataFolder::Reset();
        fs::remove_all(folder);
    }

    AchievementManager& MakeManager() {
        AchievementManager& manager = Make("Achievements").AddComponent<AchievementManager>();
        // The list is replaced after the component was added, so SetupAchievements has to be
        // called again for the new entries. Investigator needs five steps, while Smile leaves its
        // requirement at the default.
        manager.list().achievements = {{.callID = "Investigator", .requirementNeeded = 5},
                                       {.callID = "Smile", .psID = 7}};
        manager.SetupAchievements();
        return manager;
    }

    // Counts attempts, not successes: the line is written before the entry is looked up, so ids
    // missing from the list count too. Comparing the whole line keeps an id from matching a longer
    // one.
    int Unlocks(const std::string& id) const {
        int count = 0;
        for (const LogLine& line : log.lines())
            if (line.text == "^^^^^^^^^^^^^^^ Unlock achievement, try to get Data " + id) ++count;
        return count;
    }
    // Leaving out the first letter matches both "Achievement" and "achievement". Text in capitals
    // is not matched.
    bool AnyAchievementLine() const {
        for (const LogLine& line : log.lines())
            if (line.text.find("chievement") != std::string::npos) return true;
        return false;
    }
    // Files are joined in whatever order the directory gives them, which is enough for searching
    // the bytes for a word.
    std::string AllBytesOnDisk() const {
        std::string all;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            all.append(std::istreambuf_iterator<char>(in), {});
        }
        return all;
    }

    fs::path folder;
};

TEST_F(AchievementTest, CountedAchievementUnlocksOnReachingItsRequirementAndOnEveryStepAfter) {
    AchievementManager& manager = MakeManager();
    manager.IncrementAchievementRequirement(1, "Investigator");
    EXPECT_TRUE(log.Contains("Investigator current increment: 1 vs requirement: 5"));
    // These steps bring the count to 4 of 5, the last value that must not unlock.
    for (int step = 2; step <= 4; ++step) manager.IncrementAchievementRequirement(1, "Investigator");
    EXPECT_EQ(Unlocks("Investigator"), 0);
    EXPECT_FALSE(log.Contains("reached requirement"));

    manager.IncrementAchievementRequirement(1, "Investigator");
    EXPECT_TRUE(log.Contains("Unlock achievement, since we've reached requirement"));
    EXPECT_EQ(Unlocks("Investigator"), 1);
    manager.IncrementAchievementRequirement(1, "Investigator");
    // An unlock is not remembered here: each later step finds the count at or above the
    // requirement and tries again.
    EXPECT_EQ(Unlocks("Investigator"), 2);
    // A step of 0 re-tests the stored count without moving it.
    manager.IncrementAchievementRequirement(0, "Investigator");
    EXPECT_EQ(Unlocks("Investigator"), 3);
    // Five single steps, one more and a step of 0 add up to 6, so counting goes on past the
    // requirement.
    EXPECT_EQ(SaveFile::GetAchievementFile().Load<int>("Investigator_requirement", -1), 6);
    EXPECT_FALSE(log.Contains(LogLevel::Error, "COULD NOT GET"));
}

TEST_F(AchievementTest, ProgressSurvivesAReopenOfTheEncryptedFile) {
    AchievementManager& manager = MakeManager();
    for (int step = 0; step < 3; ++step) manager.IncrementAchievementRequirement(1, "Investigator");
    // The count is written out before the facade is reset, because the reset drops what is held in
    // memory.
    SaveFile::SyncAchievement();
    EXPECT_EQ(AllBytesOnDisk().find("Investigator"), std::string::npos) << "the progress file is stored encrypted";

    SaveFile::Reset();
    log.Clear();
    // The same manager continues after the reset, so the 3 it adds to must come from disk: 3 + 2
    // reaches the 5 needed.
    manager.IncrementAchievementRequirement(2, "Investigator");
    EXPECT_TRUE(log.Contains("Investigator current increment: 5 vs requirement: 5"));
    EXPECT_EQ(Unlocks("Investigator"), 1);
}

TEST_F(AchievementTest, UnknownIdsLogTheErrorAndTouchNothing) {
    AchievementManager& manager = MakeManager();
    manager.UnlockAchievement("NoSuchThing");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "COULD NOT GET ACHIEVEMENT DATA WITH ID: NoSuchThing"));
    // Ids are compared exactly.
    manager.IncrementAchievementRequirement(5, "investigator");
    EXPECT_FALSE(SaveFile::GetAchievementFile().KeyExists("investigator_requirement"));
    EXPECT_FALSE(SaveFile::GetAchievementFile().KeyExists("Investigator_requirement"));
    EXPECT_EQ(manager.GetAchievement("investigator"), nullptr);
}

TEST_F(AchievementTest, SetupNamesEveryStoreEntryAfterItsIdAndThePlayStationHookLogsIt) {
    AchievementManager& manager = MakeManager();
    AchievementData* smile = manager.GetAchievement("Smile");
    ASSERT_NE(smile, nullptr);
    // The list sets no steamID, so this value was copied from the callID during setup.
    EXPECT_EQ(smile->steamID, "Smile");
    manager.PlayStation_UnlockAchievement(*smile);
    EXPECT_TRUE(log.Contains("Unlock Achievement: Smile PS ID: 7"));
}

TEST_F(AchievementTest, DifficultyCompleteCheckUnlocksThePlayedDifficultyAndNothingInExplore) {
    // Explore has no achievement, so nothing is expected for it. The other three ids are not in
    // the small list, but the attempt is logged anyway and that is what is counted.
    const std::pair<DifficultyLevel, std::optional<std::string>> cases[] = {{DifficultyLevel::Easy, "Easy"},
                                                                            {DifficultyLevel::Medium, "Medium"},
                                                                            {DifficultyLevel::Hard, "Hard"},
                                                                            {DifficultyLevel::Explore, std::nullopt}};
    MakeManager();
    for (const auto& [level, expected] : cases) {
        SCOPED_TRACE(int(level));
        DifficultyManager::CurrentDifficulty = level;
        log.Clear();
        GraphTasks::DifficultyCompleteCheck task;
        EXPECT_EQ(task.Tick(), Status::Success);
        if (expected) {
            EXPECT_EQ(Unlocks(*expected), 1);
            // The sum of 1 rules out an unlock for either of the other difficulties.
            EXPECT_EQ(Unlocks("Easy") + Unlocks("Medium") + Unlocks("Hard"), 1);
        } else {
            // Not even a failed lookup may be logged, so the manager must not be asked at all.
            EXPECT_FALSE(AnyAchievementLine());
        }
    }
}

TEST_F(AchievementTest, GraphTasksSucceedAndReachTheManagerOnlyWhenOneLives) {
    // The first half runs without a manager: the tasks must still succeed, so that a graph using
    // them is not held up.
    GraphTasks::UnlockAchievement unlock;
    unlock.id = Param<std::string>("Smile");
    GraphTasks::IncrementAchievement increment;
    increment.id = Param<std::string>("Investigator");
    increment.incr = Param<int>(5);
    GraphTasks::DifficultyCompleteCheck check;

    EXPECT_EQ(unlock.Tick(), Status::Success);
    EXPECT_EQ(increment.Tick(), Status::Success);
    EXPECT_EQ(check.Tick(), Status::Success);
    EXPECT_TRUE(log.Contains("UNLOCK ACHIEVEMENTS!"));
    // The line in capitals comes from the task itself and this one from the manager, so together
    // they show where the call stopped.
    EXPECT_FALSE(log.Contains("Unlock achievement called"));
    EXPECT_FALSE(SaveFile::GetAchievementFile().KeyExists("Investigator_requirement"));

    MakeManager();
    // New task objects are used because the first ones have already run to their end.
    GraphTasks::UnlockAchievement unlockAgain;
    unlockAgain.id = Param<std::string>("Smile");
    GraphTasks::IncrementAchievement incrementAgain;
    incrementAgain.id = Param<std::string>("Investigator");
    // One step of 5 meets the requirement of 5 straight away, giving a single unlock.
    incrementAgain.incr = Param<int>(5);
    EXPECT_EQ(unlockAgain.Tick(), Status::Success);
    EXPECT_EQ(incrementAgain.Tick(), Status::Success);
    EXPECT_TRUE(log.Contains("Unlock achievement called"));
    EXPECT_EQ(Unlocks("Smile"), 1);
    EXPECT_EQ(Unlocks("Investigator"), 1);
}

TEST_F(AchievementTest, TrackerUnlocksOnTheLastDutyAndEveryDutyAfter) {
    MakeManager();
    AchievementLocalTaskTracker& tracker = Make("Drains").AddComponent<AchievementLocalTaskTracker>();
    tracker.achievementToUnlock = "Smile";
    // The total is left at its default, under which three duties are not enough and the fourth
    // unlocks.
    for (int duty = 1; duty <= 3; ++duty) tracker.CompletedDuty();
    EXPECT_EQ(Unlocks("Smile"), 0);
    tracker.CompletedDuty();
    EXPECT_EQ(Unlocks("Smile"), 1);
    tracker.CompletedDuty();
    EXPECT_EQ(Unlocks("Smile"), 2);
    // The tracker keeps counting beyond its total, which is why the fifth duty unlocked again.
    EXPECT_EQ(tracker.GetTasksComplete(), 5);
}

TEST_F(AchievementTest, CallerAndTrackerDoNothingWithoutAManager) {
    AchievementLocalTaskTracker& tracker = Make("Drains").AddComponent<AchievementLocalTaskTracker>();
    // With a total of 1 the first duty already asks for the unlock, so the missing manager is
    // really met.
    tracker.totalNeeded = 1;
    tracker.achievementToUnlock = "Smile";
    tracker.CompletedDuty();
    Make("Caller").AddComponent<AchievementCaller>().UnlockAchievement("Smile");
    EXPECT_FALSE(AnyAchievementLine());
}

TEST_F(AchievementTest, SecondManagerDestroysItsOwnObjectAndTheFirstKeepsWorking) {
    AchievementManager& first = MakeManager();
    GameObject& secondObject = Make("MoreAchievements");
    // The reference is held through a Ref, which turns empty once the object is destroyed; a plain
    // reference could not be tested after that.
    const Ref<GameObject> second(&secondObject);
    secondObject.AddComponent<AchievementManager>();
    // The destruction is given a step to take effect before the result is examined.
    Step();
    EXPECT_EQ(AchievementManager::instance.Get(), &first);
    EXPECT_FALSE(second);
    first.IncrementAchievementRequirement(5, "Investigator");
    EXPECT_EQ(Unlocks("Investigator"), 1);
}

// The demo's list, read the way the manager reads it at start-up.
TEST_F(AchievementTest, TheShippedListHasTheIdsTheCodeUsesAndACountedOne) {
    std::string error;
    auto list = LoadAllAchievements("AllAchievements", error);
    ASSERT_TRUE(list) << error;
    AchievementManager& manager = Make("Achievements").AddComponent<AchievementManager>();
    manager.list() = *list;
    // Ids are compared exactly, so renaming an entry in the list without changing its callers
    // would leave their unlocks without data.
    for (const char* id : {"Easy", "Medium", "Hard", "Smile", "WTX", "DeathToWTX", "TheNewSlasher", "ToTheRescue",
                           "Gotcha", "Shortcut", "TheZuvrengal"})
        EXPECT_NE(manager.GetAchievement(id), nullptr) << id;
    AchievementData* investigator = manager.GetAchievement("Investigator");
    ASSERT_NE(investigator, nullptr);
    // Any positive requirement will do, which leaves the exact number to the list.
    EXPECT_GT(investigator->requirementNeeded, 0);
}

TEST_F(AchievementTest, ABrokenListNamesTheFileAndTheKey) {
    // A different name from the fixture's folder is needed, since FreshFolder would otherwise
    // delete the one in use.
    const fs::path root = FreshFolder("achievement-assets");
    fs::create_directories(root / "achievements");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before it is loaded.
    std::ofstream(root / "achievements" / "Broken.achievements.json")
        << R"({"version": 1, "achievements": [{"callID": "Smile", "requirementNeeded": "lots"}]})";
    const std::string previousRoot = Resources::Root();
    Resources::SetRoot(root.string());
    std::string error;
    auto list = LoadAllAchievements("Broken", error);
    // The resource root is shared by the whole process, so it is put back before the results are
    // checked.
    Resources::SetRoot(previousRoot);
    fs::remove_all(root);
    EXPECT_FALSE(list);
    EXPECT_NE(error.find("Broken.achievements.json"), std::string::npos) << error;
    // The message must lead to the exact value: the entry's index and the key holding text where a
    // number belongs.
    EXPECT_NE(error.find("achievements[0].requirementNeeded"), std::string::npos) << error;
}

} // namespace
} // namespace nh::test
