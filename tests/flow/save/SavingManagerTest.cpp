/*
 * Checks when and where the save system writes a slot, and what a save puts in it. Saving fills
 * the SaveFile cache at once but puts the file on disk about four real seconds after the latest
 * request; leaving the game or switching slots brings the write forward, and deleting the slot
 * cancels it. Tests of contents therefore read the cache straight after a save, while tests of
 * timing step the clock and look at the disk. The later tests cover the lists the manager keeps
 * from messages, the load button and the names under which traps are registered.
 */
#include "flow/save/SavingManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "core/hub/Message.h"
#include "core/save/SaveFile.h"
#include "engine/graph/Blackboard.h"
#include "engine/graph/GraphOwner.h"
#include "engine/object/ApplicationPause.h"
#include "engine/object/GameObject.h"
#include "engine/store/DataFolder.h"
#include "engine/store/KeyValueFile.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "flow/menus/SaveSlotMenuTasks.h"
#include "interactables/AlarmClockSet.h"
#include "interactables/Document.h"
#include "interactables/SafeBearTrapInteractable.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

namespace fs = std::filesystem;

// A save system alone in a world with an empty data folder of its own; saves hold the header and the
// groups of empty lists.
class SavingManagerTest : public WorldFixture {
protected:
    SavingManagerTest() {
        folder = fs::temp_directory_path() / ("nh-saving-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        DataFolder::Set(folder.string());
        SaveFile::Reset();
        saving = &Make("SavingManager").AddComponent<SavingManager>();
        Step();
    }
    ~SavingManagerTest() override {
        ResetWorld(); // the manager goes (and writes what waits) while the folder is still ours
        SaveFile::Reset();
        DataFolder::Reset();
        fs::remove_all(folder);
    }

    static bool OnDisk(const char* file) { return KeyValueFile::FileExists(file); }
    // Reads the file itself and not the cache, so a label found here proves that a real save was
    // written. An empty string means there is no label.
    static std::string LabelOnDisk(const char* file) {
        FileSettings settings;
        settings.name = file;
        return KeyValueFile::LoadFromFile(settings, "SaveName", std::string());
    }

    fs::path folder;
    SavingManager* saving = nullptr;
};

TEST_F(SavingManagerTest, TwoSavesTwoSecondsApartWriteOnceFourRealSecondsAfterTheSecondWithGameTimePaused) {
    Time::SetTimeScale(0);
    saving->SaveGameFile(1);
    StepSeconds(2);
    // SaveGame takes no slot and goes on with slot 1, chosen by the call before. It comes 2 s in,
    // so 3.9 s later the clock is at 5.9 s: well past four seconds from the first save but not
    // from the second.
    saving->SaveGame();
    EXPECT_TRUE(saving->HasPendingWrite());
    StepSeconds(3.9f);
    EXPECT_FALSE(OnDisk("SaveFile1")) << "the first save's write was put off by the second";
    bool readyForOneFrame = false;
    // Goes frame by frame and stops in the very frame the file appears, since ReadyToSynch holds
    // for that frame only and a longer step would run past it. The limit of ten frames keeps a
    // write that never comes from hanging the test.
    for (int frame = 0; frame < 10 && !OnDisk("SaveFile1"); ++frame) {
        Step();
        readyForOneFrame = saving->ReadyToSynch();
    }
    EXPECT_TRUE(OnDisk("SaveFile1"));
    EXPECT_TRUE(readyForOneFrame);
    EXPECT_FALSE(saving->HasPendingWrite());
    Step();
    EXPECT_FALSE(saving->ReadyToSynch()) << "ready for the frame of the write only";
}

TEST_F(SavingManagerTest, TwoMenuSavesIntoOneSlotAlsoMakeOneWrite) {
    saving->SaveGameFile(1);
    StepSeconds(2);
    saving->SaveGameFile(1);
    StepSeconds(3.9f);
    EXPECT_FALSE(OnDisk("SaveFile1"));
    // 3.9 s and 0.3 s make 4.2 s after the second save, just over the delay.
    StepSeconds(0.3f);
    EXPECT_TRUE(OnDisk("SaveFile1"));
    EXPECT_FALSE(LabelOnDisk("SaveFile1").empty());
}

TEST_F(SavingManagerTest, AWaitingSaveIsWrittenWhenTheGameQuitsIsSuspendedOrTheManagerGoes) {
    enum class Leave { Quit, Suspend, SceneChange, LoadStart };
    struct Case {
        const char* what;
        Leave leave;
        bool managerGoes;
    };
    const Case cases[] = {{"quit", Leave::Quit, true},
                          {"suspend", Leave::Suspend, false},
                          {"scene change", Leave::SceneChange, true},
                          {"load start", Leave::LoadStart, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has to produce the file by itself, so the one written by the previous case is
        // removed first.
        KeyValueFile::DeleteFile("SaveFile2");
        if (!saving) {
            saving = &Make("SavingManager").AddComponent<SavingManager>();
            Step();
        }
        saving->SaveGameFile(2);
        // One second is well inside the four-second delay, so a file found after the switch was
        // written because of the leave and not because the delay ran out.
        StepSeconds(1);
        ASSERT_FALSE(OnDisk("SaveFile2"));
        switch (c.leave) {
        case Leave::Quit: ResetWorld(); break;
        case Leave::Suspend: SendApplicationPause(world(), true); break;
        case Leave::SceneChange: world().DestroyImmediate(saving->gameObject()); break;
        // The call goes to the storage facade, not to the manager, so this also shows that
        // starting a load there makes the manager write what is waiting.
        case Leave::LoadStart: SaveFile::SyncCache_Load(); break;
        }
        EXPECT_TRUE(OnDisk("SaveFile2"));
        EXPECT_FALSE(LabelOnDisk("SaveFile2").empty());
        // In these cases the manager has been destroyed, so the pointer must not be read again.
        // Setting it to null also tells the next case to make a new manager.
        if (c.managerGoes)
            saving = nullptr;
        else
            EXPECT_FALSE(saving->HasPendingWrite());
    }
}

TEST_F(SavingManagerTest, ChoosingAnotherSlotWithinTheDelayWritesTheWaitingSaveToItsOwnSlot) {
    saving->SaveGameFile(1);
    StepSeconds(1);
    // The waiting save belongs to slot 1 and is written during this call, before slot 2 takes
    // over. Left to its delay, it could have ended up in the slot chosen later.
    saving->Set_SaveFileSlot(2);
    EXPECT_TRUE(OnDisk("SaveFile1"));
    EXPECT_FALSE(LabelOnDisk("SaveFile1").empty());
    StepSeconds(5);
    EXPECT_FALSE(OnDisk("SaveFile2")) << "the slot chosen later holds no save";
    EXPECT_EQ(saving->currentFile, 2);
}

TEST_F(SavingManagerTest, DeletingASlotWithAWaitingSaveKeepsItDeleted) {
    saving->SaveGameFile(1);
    StepSeconds(5);
    ASSERT_TRUE(OnDisk("SaveFile1"));
    // Slot 1 is on disk and now has a second write waiting. Deleting the file alone would not be
    // enough, because that write would bring it back within the five seconds stepped below.
    saving->SaveGame();
    StepSeconds(1);
    saving->DeleteSaveFile("SaveFile1");
    EXPECT_FALSE(saving->HasPendingWrite());
    StepSeconds(5);
    EXPECT_FALSE(OnDisk("SaveFile1"));

    // The settings graph's delete task goes to the storage facade directly.
    saving->SaveGame();
    SaveFile::DeleteFile("SaveFile1");
    StepSeconds(5);
    SaveFile::SyncCache_Save();
    EXPECT_FALSE(OnDisk("SaveFile1")) << "nothing of the deleted slot stays in memory to be written";
}

TEST_F(SavingManagerTest, AWaitingSaveOfAnotherSlotSurvivesTheDeleteOfThisOne) {
    saving->SaveGameFile(2);
    // Only a waiting write of the deleted slot may be dropped, so the delete has to compare slots
    // before it cancels anything.
    SaveFile::DeleteFile("SaveFile1");
    EXPECT_TRUE(saving->HasPendingWrite());
    StepSeconds(5);
    EXPECT_TRUE(OnDisk("SaveFile2"));
}

TEST_F(SavingManagerTest, ASaveWithNoSlotChosenGoesToTheFirstSlot) {
    saving->SaveGame();
    StepSeconds(5);
    EXPECT_TRUE(OnDisk("SaveFile"));
    EXPECT_EQ(SaveFile::Current, "SaveFile");
}

TEST_F(SavingManagerTest, TheSlotLabelIsTheDateAndThePlayTimeOfTheDay) {
    struct Case {
        double seconds;
        const char* label;
    };
    // 3909 s is 3600 + 5 * 60 + 9, hence 01:05:09. Fractions are cut off, not rounded (59.9 gives
    // 59 seconds), the clock starts again after a day (86401 - 86400 = 1), and negative time
    // counts as zero.
    const Case cases[] = {
        {0, "03/07/2026 - 00:00:00"},     {3909, "03/07/2026 - 01:05:09"},  {59.9, "03/07/2026 - 00:00:59"},
        {86399, "03/07/2026 - 23:59:59"}, {86401, "03/07/2026 - 00:00:01"}, {-5, "03/07/2026 - 00:00:00"},
    };
    for (const Case& c : cases) EXPECT_EQ(SavingManager::SaveLabel(2026, 3, 7, c.seconds), c.label) << c.seconds;
}

TEST_F(SavingManagerTest, EachSlotsLabelAndDifficultyAreKeptForTheSlotMenuAsTheSlotIsSaved) {
    using GraphTasks::SaveFileUiRefresh;
    SavingManager::playTime = 3909;
    const DifficultyLevel levels[] = {DifficultyLevel::Hard, DifficultyLevel::Easy, DifficultyLevel::Explore};
    std::string* labels[] = {&SaveFileUiRefresh::Save0, &SaveFileUiRefresh::Save1, &SaveFileUiRefresh::Save2};
    std::string* difficulties[] = {&SaveFileUiRefresh::Save0Diff, &SaveFileUiRefresh::Save1Diff,
                                   &SaveFileUiRefresh::Save2Diff};
    for (int slot = 0; slot < 3; ++slot) {
        // The difficulty is changed before the save because the save is what copies it to the
        // slot's menu text; a later change would not belong to this slot.
        DifficultyManager::ChangeDifficulty(levels[slot]);
        saving->SaveGameFile(slot);
        const KeyValueFile& file = SaveFile::GetCache();
        EXPECT_EQ(*labels[slot], file.Load("SaveName", std::string())) << slot;
        // Only the end is compared, since the date in front depends on the day the test runs.
        EXPECT_TRUE(labels[slot]->ends_with(" - 01:05:09")) << *labels[slot];
        EXPECT_EQ(*difficulties[slot], file.Load("DifficultyLevel", std::string())) << slot;
        for (int other = slot + 1; other < 3; ++other)
            EXPECT_EQ(*labels[other], "") << "slot " << other << " is not touched by a save of slot " << slot;
    }
    EXPECT_EQ(SaveFileUiRefresh::Save0Diff, "Hard");
    EXPECT_EQ(SaveFileUiRefresh::Save1Diff, "Easy");
    EXPECT_EQ(SaveFileUiRefresh::Save2Diff, "Explore");
}

TEST_F(SavingManagerTest, AnAlarmClockSavesItsTimeAndCounterWhenSetAndMinusOneUnderBothWhenNot) {
    auto& clock = Make("AlarmClock").AddComponent<AlarmClockSet>();
    saving->alarmClock = &clock;
    clock.timeToAlarm = 90;
    saving->SaveGame();
    // The fallback 0 differs from the expected -1, so a key that was never written fails the
    // check.
    EXPECT_EQ(SaveFile::GetCache().Load("AlarmTime", 0), -1) << "not set";
    EXPECT_EQ(SaveFile::GetCache().Load("AlarmCounter", 0.0f), -1.0f);
    clock.SetAlarm();
    clock.counter = 12.5f;
    saving->SaveGame();
    EXPECT_EQ(SaveFile::GetCache().Load("AlarmTime", 0), 90);
    EXPECT_EQ(SaveFile::GetCache().Load("AlarmCounter", 0.0f), 12.5f);
    // The two saves before this one put alarm keys in the cache, so the next save has to remove
    // them; merely not writing them again would leave the old values behind.
    saving->alarmClock = nullptr;
    saving->SaveGame();
    EXPECT_FALSE(SaveFile::GetCache().KeyExists("AlarmTime")) << "a house without an alarm clock writes no alarm keys";
    EXPECT_FALSE(SaveFile::GetCache().KeyExists("AlarmCounter"));
}

TEST_F(SavingManagerTest, SavedObjectsThatShareANameAreNamedInAWarningWhenTheSceneStarts) {
    GameObject& holder = Make("SecondManager");
    // Kept inactive while the list is filled, so the manager starts only after activation and its
    // check for shared names sees all three entries.
    holder.SetActive(false);
    auto& second = holder.AddComponent<SavingManager>();
    for (const char* name : {"Key", "Key", "Candle"}) second.savedItems.emplace_back(&Make(name));
    holder.SetActive(true);
    Step();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "share the save key \"Key\""));
    EXPECT_FALSE(log.Contains(LogLevel::Warning, "\"Candle\""));
}

TEST_F(SavingManagerTest, TheKillersAndTheDogsFlagsAreSavedAndAFlagAGraphLacksIsFalse) {
    GameObject& killer = Make("Killer");
    auto& board = killer.AddComponent<Blackboard>();
    board.Add("isDead", VarType{VarKind::Bool}, true);
    board.Add("Day3", VarType{VarKind::Int}, 1); // not a flag: read as false
    auto& graph = killer.AddComponent<GraphOwner>();
    graph.blackboard = &board;
    graph.startOnEnable = false;
    saving->OrsolinFSM = &graph;
    Step();
    saving->SaveGame();
    KeyValueFile& file = SaveFile::GetCache();
    // Each fallback is the opposite of the expected value, so a key missing from the save fails
    // here instead of passing as a flag that happened to match.
    EXPECT_TRUE(file.Load("MotherDead", false));
    EXPECT_FALSE(file.Load("MotherDay3", true));
    EXPECT_FALSE(file.Load("MotherOffTV", true));
    EXPECT_FALSE(file.Load("isDogDead", true)) << "no dog graph";
    EXPECT_FALSE(log.Contains(LogLevel::Warning, "Blackboard"));
}

TEST_F(SavingManagerTest, ADocumentReadTwiceIsListedOnceInTheOrderFirstRead) {
    Data::Document letter, diary;
    letter.DocName = "Letter";
    diary.DocName = "Diary";
    // The manager hears of documents through this event, without a direct call. It keeps their
    // DocName in a list of strings, and that same list is what the save stores.
    Message::ReadDocumentEvent.Raise(&letter, true);
    Message::ReadDocumentEvent.Raise(&diary, false);
    Message::ReadDocumentEvent.Raise(&letter, true);
    EXPECT_EQ(saving->readDocuments, (std::vector<std::string>{"Letter", "Diary"}));
    EXPECT_TRUE(saving->HasReadDocument(&diary));
    saving->SaveGame();
    EXPECT_EQ(SaveFile::GetCache().Load("ReadDocuments", std::vector<std::string>{}), saving->readDocuments);
}

TEST_F(SavingManagerTest, TheReadListCrossesASceneChangeThroughTheProgressFileOnce) {
    saving->readDocuments = {"Letter", "Diary"};
    saving->TemporarySave();
    // Stands in for the new scene, where the list starts empty, so the names can only come back
    // through the temporary copy.
    saving->readDocuments.clear();
    saving->TemporaryLoad();
    EXPECT_EQ(saving->readDocuments, (std::vector<std::string>{"Letter", "Diary"}));
    // A load replaces the list even when there is no copy left, which is why the names restored a
    // moment ago are gone afterwards.
    saving->TemporaryLoad();
    EXPECT_TRUE(saving->readDocuments.empty()) << "the copy is cleared by the load that used it";
}

TEST_F(SavingManagerTest, TheLoadButtonCanBePressedOnceTheFirstSaveIsOnDisk) {
    auto& button = Make("Load").AddComponent<Button>();
    saving->loadButton = &button;
    saving->CheckLoadButton();
    EXPECT_FALSE(button.interactable);
    saving->SaveGameFile(2);
    EXPECT_FALSE(button.interactable) << "nothing on disk yet";
    // CheckLoadButton is not called again, so the button must be enabled by the write itself.
    StepSeconds(5);
    EXPECT_TRUE(button.interactable);
}

TEST_F(SavingManagerTest, AHazardTrapRegistersOnceHoweverOftenItIsEnabledAndIsRemovedByName) {
    GameObject& trap = Make("BearTrap");
    Message::SaveBearTrap.Raise(&trap);
    Message::SaveBearTrap.Raise(&trap);
    ASSERT_EQ(saving->savedBearTraps.size(), 1u);
    EXPECT_TRUE(saving->savedItems.empty());
    GameObject& namesake = Make("BearTrap");
    // `namesake` was never registered and only shares the name, yet the entry of `trap` goes,
    // because removal compares names and not objects. The two calls after it, with nothing left to
    // remove and with null, must simply do nothing.
    Message::RemoveBearTrap.Raise(&namesake);
    EXPECT_TRUE(saving->savedBearTraps.empty()) << "the first entry of that name goes";
    Message::RemoveBearTrap.Raise(&namesake);
    Message::RemoveBearTrap.Raise(nullptr);
}

TEST_F(SavingManagerTest, KillerTrapsBecomeItemsNamedInTheOrderTheyRegister) {
    GameObject& first = Make("SafeBearTrap");
    // Adding the component already registers the trap, which is why `second` gets its number
    // without any message from the test. The numbers keep the names apart, and that matters
    // because item records are filed under the object's name.
    first.AddComponent<OrsolinClone::SafeBearTrapInteractable>();
    GameObject& second = Make("SafeBearTrap");
    second.AddComponent<OrsolinClone::SafeBearTrapInteractable>();
    Message::SaveBearTrap.Raise(&first); // again, as its creation did
    EXPECT_EQ(first.name(), "SafeBearTrap_1");
    EXPECT_EQ(second.name(), "SafeBearTrap_2");
    EXPECT_EQ(saving->savedSafeBearTraps.size(), 2u);
    EXPECT_EQ(saving->savedItems.size(), 2u);
    EXPECT_TRUE(saving->savedBearTraps.empty());
}

} // namespace
} // namespace nh::test
