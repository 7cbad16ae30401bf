/*
 * Exercises the SaveFile facade against real files: numbered slots, the Config file and the
 * encrypted achievement file. Values written through the getters stay in memory until a sync call
 * writes them, so the tests compare what the facade returns with what lies in the folder.
 * SaveFile::Reset imitates a new run by forgetting the open files, which forces the next access to
 * read from disk. Damaged files, callback forms, the delayed config save and the single placed
 * component are covered as well.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/save/SaveFile.h"
#include "engine/store/DataFolder.h"
#include "tests/support/WorldFixture.h"

namespace {

namespace fs = std::filesystem;

// A real, empty data folder per test; the facade forgets every open file around it.
class SaveFileTest : public nh::test::WorldFixture {
protected:
    SaveFileTest() {
        folder = fs::temp_directory_path() / ("nh-savefile-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        nh::DataFolder::Set(folder.string());
        // Comes after DataFolder::Set so that files opened from here on belong to this test's
        // folder and not to one an earlier test used.
        SaveFile::Reset();
    }
    ~SaveFileTest() override {
        SaveFile::Reset();
        nh::DataFolder::Reset();
        fs::remove_all(folder);
    }
    bool OnDisk(const std::string& name) const { return fs::exists(folder / name); }
    // Reads the raw file, bypassing the store, so tests can look at the stored form itself. A file
    // that can't be opened gives an empty string.
    std::string Bytes(const std::string& name) const {
        std::ifstream in(folder / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path folder;
};

TEST_F(SaveFileTest, GetCacheBeforeAnySlotChoosesSlotZero) {
    nh::KeyValueFile& cache = SaveFile::GetCache();
    EXPECT_EQ(SaveFile::Current, "SaveFile");
    EXPECT_EQ(cache.name(), "SaveFile");
    EXPECT_TRUE(log.Contains("About to set fileSlot: 0"));
}

TEST_F(SaveFileTest, SlotNumbersChooseTheirFilesAndAnyOtherChoosesSlotZero) {
    // 5 and -1 stand for numbers beyond either end of the valid slots; both fall back to slot 0
    // and its unnumbered file.
    const std::pair<int, const char*> cases[] = {
        {0, "SaveFile"}, {1, "SaveFile1"}, {2, "SaveFile2"}, {5, "SaveFile"}, {-1, "SaveFile"}};
    for (const auto& [slot, name] : cases) {
        SaveFile::SetCache(slot);
        EXPECT_EQ(SaveFile::Current, name) << slot;
        EXPECT_EQ(SaveFile::GetCache().name(), name) << slot;
    }
}

TEST_F(SaveFileTest, ConfigIsOneObjectAndItsValuesNeedNoSync) {
    SaveFile::GetConfig().Save("CurrentLanguage", 1);
    EXPECT_EQ(&SaveFile::GetConfig(), &SaveFile::GetConfig());
    EXPECT_EQ(SaveFile::GetConfig().Load("CurrentLanguage", 0), 1);
    // The value could already be read back above, yet no file exists until SyncConfig writes it.
    EXPECT_FALSE(OnDisk("Config"));
    SaveFile::SyncConfig();
    EXPECT_TRUE(OnDisk("Config"));
}

TEST_F(SaveFileTest, ChoosingTheSameSlotAgainBeforeSyncLosesTheWrite) {
    SaveFile::SetCache(1);
    SaveFile::GetCache().Save("health", 40);
    // Choosing a slot opens it afresh from disk even when it is already current. Health 40 was
    // never synced, so it is gone; callers must sync before choosing again.
    SaveFile::SetCache(1);
    EXPECT_FALSE(SaveFile::GetCache().KeyExists("health"));
}

TEST_F(SaveFileTest, SyncedSlotSurvivesAReopenAndLoadDropsUnsyncedChanges) {
    SaveFile::SetCache(2);
    SaveFile::GetCache().Save("health", 40);
    SaveFile::SyncCache_Save();
    EXPECT_TRUE(OnDisk("SaveFile2"));
    EXPECT_TRUE(log.Contains("&&&& SYNC CACHE SAVE"));

    // The 10 exists only in memory, so loading returns to the 40 that was synced before it.
    SaveFile::GetCache().Save("health", 10);
    SaveFile::SyncCache_Load();
    EXPECT_EQ(SaveFile::GetCache().Load("health", 0), 40);

    SaveFile::Reset(); // a new run
    EXPECT_TRUE(SaveFile::FileExists("SaveFile2"));
    SaveFile::SetCache(2);
    EXPECT_EQ(SaveFile::GetCache().Load("health", 0), 40);
}

TEST_F(SaveFileTest, LoadingASlotWithNoFileLeavesItEmptyAndWritesNothing) {
    SaveFile::SetCache(1);
    SaveFile::SyncCache_Load();
    EXPECT_EQ(SaveFile::GetCache().KeyCount(), 0u);
    EXPECT_FALSE(OnDisk("SaveFile1"));
}

TEST_F(SaveFileTest, SyncingAnEmptiedSlotDeletesItsFile) {
    SaveFile::SetCache(0);
    SaveFile::GetCache().Save("x", 1);
    SaveFile::SyncCache_Save();
    ASSERT_TRUE(SaveFile::FileExists("SaveFile"));
    // With no keys left, the sync removes the file instead of writing an empty one, so FileExists
    // reports the slot as unused.
    SaveFile::GetCache().Clear();
    SaveFile::SyncCache_Save();
    EXPECT_FALSE(SaveFile::FileExists("SaveFile"));
}

TEST_F(SaveFileTest, CallbackFormsCallBackExactlyOnceAfterTheWork) {
    SaveFile::GetCache().Save("x", 1);
    int calls = 0;
    bool onDiskWhenCalled = false;
    // The disk is checked inside the callback, because a check after the call couldn't tell
    // whether the write came before or after it.
    SaveFile::SyncCache_Save([&] {
        ++calls;
        onDiskWhenCalled = OnDisk("SaveFile");
    });
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(onDiskWhenCalled);
    // Neither file exists in the fresh folder, and the callbacks must still come: one from the
    // save plus these two makes 3.
    SaveFile::SyncConfig_Load([&] { ++calls; });
    SaveFile::SyncAchievements_Load([&] { ++calls; });
    EXPECT_EQ(calls, 3);
}

TEST_F(SaveFileTest, AchievementFileIsEncryptedAndItsPasswordNeverLogged) {
    SaveFile::GetAchievementFile().Save("Investigator_requirement", 7);
    SaveFile::GetAchievementFile().Save("TEMPReadDocuments", std::string("diary-of-the-house"));
    SaveFile::SyncAchievement();
    ASSERT_TRUE(OnDisk("AchievementProgress"));
    // Searches the raw bytes for part of a key and for a string value, since either would show up
    // if it were stored as plain text.
    const std::string bytes = Bytes("AchievementProgress");
    EXPECT_EQ(bytes.find("Investigator"), std::string::npos);
    EXPECT_EQ(bytes.find("diary-of-the-house"), std::string::npos);
    EXPECT_EQ(SaveFile::achievementCacheSettings.password.size(), 22u);

    SaveFile::Reset();
    EXPECT_EQ(SaveFile::GetAchievementFile().Load("Investigator_requirement", 0), 7);
    // Runs after both a write and a reopen, so log lines from either path are covered.
    for (const auto& line : log.lines())
        EXPECT_EQ(line.text.find(SaveFile::achievementCacheSettings.password), std::string::npos) << line.text;
}

TEST_F(SaveFileTest, DamagedAchievementFileOpensEmptyAndIsKeptAside) {
    {
        // The inner scope closes the stream, so the text is on disk before the store opens the
        // file.
        std::ofstream out(folder / "AchievementProgress", std::ios::binary);
        out << "not an encrypted store file";
    }
    EXPECT_EQ(SaveFile::GetAchievementFile().KeyCount(), 0u);
    EXPECT_NE(SaveFile::GetAchievementFile().openResult(), nh::StoreOpenResult::Opened);
    EXPECT_FALSE(SaveFile::GetAchievementFile().backupPath().empty());
    EXPECT_TRUE(fs::exists(SaveFile::GetAchievementFile().backupPath()));
}

TEST_F(SaveFileTest, DelayedConfigSaveWritesAfterFourRealSeconds) {
    struct Host : nh::Component {};
    Host& host = Make("host").AddComponent<Host>();
    SaveFile::GetConfig().Save("gamma", 1.2f);
    host.StartRoutine(SaveFile::SaveConfigDelay());
    EXPECT_TRUE(log.Contains("@@@ Save Config Delay"));
    // 3.9 seconds and then 4.1 in total bracket the four-second wait from both sides.
    StepSeconds(3.9f);
    EXPECT_FALSE(OnDisk("Config"));
    StepSeconds(0.2f);
    EXPECT_TRUE(OnDisk("Config"));
}

TEST_F(SaveFileTest, SlotSummariesAreNotKept) {
    EXPECT_EQ(SaveFile::GetSaveKeyName("SaveFile", "SaveName"), "");
    EXPECT_FALSE(SaveFile::LoadMostRecentSaveData());
}

TEST_F(SaveFileTest, FirstPlacedComponentPersistsAndLaterOnesDestroyThemselves) {
    // The instance is static and outlives a test. One left over would make the first component
    // here count as a later one, so it is cleared before and after.
    SaveFile::instance = nullptr;
    nh::GameObject& first = Make("first");
    first.AddComponent<SaveFile>();
    nh::GameObject& second = Make("second");
    // The Ref reads as null once its object is destroyed, where a plain reference would dangle.
    nh::Ref<nh::GameObject> secondRef(&second);
    second.AddComponent<SaveFile>();
    Step();
    EXPECT_EQ(SaveFile::instance.Get(), first.GetComponent<SaveFile>());
    EXPECT_TRUE(log.Contains("Destroy SaveFile"));
    EXPECT_FALSE(secondRef.Get());
    SaveFile::instance = nullptr;
}

} // namespace

TEST_F(SaveFileTest, ADamagedSlotIsRefusedByNameAndStaysAsItIsUntilASaveWritesOverIt) {
    SaveFile::SetCache(1);
    SaveFile::GetCache().Save("Bullets", 6);
    SaveFile::SyncCache_Save();
    std::string whole;
    EXPECT_TRUE(SaveFile::CheckSlot(whole)) << whole;
    const std::string bytes = Bytes("SaveFile1");
    {
        std::ofstream out(folder / "SaveFile1", std::ios::binary | std::ios::trunc);
        // Dropping the last three bytes leaves a file that begins correctly but ends too early,
        // which the error must report as truncated.
        out << bytes.substr(0, bytes.size() - 3);
    }
    const std::string damaged = Bytes("SaveFile1");

    // Choosing the slot again (as the slot menu does before a load) does not move it aside.
    SaveFile::SetCache(1);
    std::string error;
    EXPECT_FALSE(SaveFile::CheckSlot(error));
    EXPECT_NE(error.find("'SaveFile1'"), std::string::npos) << error;
    EXPECT_NE(error.find("truncated"), std::string::npos) << error;
    EXPECT_EQ(Bytes("SaveFile1"), damaged);
    EXPECT_FALSE(OnDisk("SaveFile1.bak"));

    // A new save into the slot keeps the damaged file as a backup.
    SaveFile::GetCache().Save("Bullets", 2);
    // The sync moves the damaged bytes to SaveFile1.bak before the new content takes their place,
    // so the slot passes CheckSlot again and nothing is lost.
    SaveFile::SyncCache_Save();
    EXPECT_EQ(Bytes("SaveFile1.bak"), damaged);
    EXPECT_TRUE(SaveFile::CheckSlot(error));
    SaveFile::SetCache(2);
    EXPECT_TRUE(SaveFile::CheckSlot(error)) << "a slot never saved loads as every default";
}
