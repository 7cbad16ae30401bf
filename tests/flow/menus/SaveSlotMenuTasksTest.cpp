/*
 * Runs the save-slot menu's graph tasks one Tick at a time and checks the slot labels, buttons,
 * difficulty, chosen slot and selection they leave behind. Slot files are written to the fixture's
 * folder under the names SaveFile, SaveFile1 and SaveFile2 for slots 0 to 2, and labels number
 * them from 1. The current slot, checkpoint and difficulty are static state shared with the code
 * under test, so tests set what they depend on before a task runs.
 */
#include "flow/menus/SaveSlotMenuTasks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "core/language/LanguageController.h"
#include "core/modes/DifficultyManager.h"
#include "core/save/SaveFile.h"
#include "engine/store/KeyValueFile.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "flow/menus/MenuSelection.h"
#include "flow/save/SavingManager.h"
#include "tests/flow/save/SaveSlotFolder.h"

namespace {

using namespace GraphTasks;
using Tessoral::Tools::Language::LanguageController;

// Expected texts come from the same language tables that the tasks read, so the tests hold the
// entry ids and not the wording.
std::string Entry(std::string_view guid) { return LanguageController::GetStringForEntryByGUID(guid); }

class SaveSlotMenuTasksTest : public nh::test::SaveSlotFixture {
protected:
    SaveSlotMenuTasksTest() {
        SaveFile::InitializeSaveFiles();
        LanguageController::IsInitalized();
        for (int i = 0; i < 3; ++i) {
            texts[i] = &Make("Slot" + std::to_string(i)).AddComponent<nh::Text>();
            buttons[i] = &Make("Load" + std::to_string(i)).AddComponent<nh::Button>();
        }
        refresh.SaveFile0 = nh::Ref<nh::Text>(texts[0]);
        refresh.SaveFile1 = nh::Ref<nh::Text>(texts[1]);
        refresh.SaveFile2 = nh::Ref<nh::Text>(texts[2]);
        refresh.SaveFile0_Load = nh::Ref<nh::Button>(buttons[0]);
        refresh.SaveFile1_Load = nh::Ref<nh::Button>(buttons[1]);
        refresh.SaveFile2_Load = nh::Ref<nh::Button>(buttons[2]);
    }
    // The difficulty is static, and SelectDifficulty changes it. Putting Medium back keeps a test
    // from passing its last level on to the next one.
    ~SaveSlotMenuTasksTest() override { DifficultyManager::CurrentDifficulty = DifficultyLevel::Medium; }

    // A slot file on disk with the given header keys (an empty value leaves the key out).
    void WriteSlot(std::string_view file, std::string saveName, std::string difficulty) {
        nh::KeyValueFile slot(nh::FileSettings{.name = std::string(file)});
        // Written whatever the arguments are, so the file has content even when both header keys
        // are left out.
        slot.Save("ElapsedTime", 65.0);
        if (!saveName.empty()) slot.Save("SaveName", saveName);
        if (!difficulty.empty()) slot.Save("DifficultyLevel", difficulty);
        // A failed ASSERT returns from this helper only, and the calling test carries on with the
        // failure recorded.
        ASSERT_TRUE(slot.Sync());
    }
    void Refresh() {
        // A fresh task gets a copy of the wired fields, so `refresh` stays a template that is
        // never ticked and repeated refreshes do not share a task's state.
        SaveFileUiRefresh task;
        task = refresh;
        EXPECT_EQ(task.Tick(), nh::Status::Success);
    }

    SaveFileUiRefresh refresh;
    nh::Text* texts[3] = {};
    nh::Button* buttons[3] = {};
};

TEST_F(SaveSlotMenuTasksTest, SlotTextsShowEmptyFilledAndDamagedSlots) {
    WriteSlot("SaveFile", "12/24/2026 - 01:05:09", "Hard");
    {
        std::ofstream damaged(folder / "SaveFile2", std::ios::binary);
        damaged << "half a slot file";
    }
    Refresh();
    EXPECT_EQ(texts[0]->text, "(1): " + Entry("2c32da4f-a652-49d6-9b3d-1478ca5b4210") + " - 12/24/2026 - 01:05:09");
    EXPECT_TRUE(buttons[0]->interactable);
    // An empty slot has no difficulty name, which leaves two spaces between the colon and the
    // dash.
    EXPECT_EQ(texts[1]->text, "(2):  - " + Entry(SaveFileUiRefresh::EmptySlotGUID)) << "never saved";
    EXPECT_FALSE(buttons[1]->interactable);
    EXPECT_EQ(texts[2]->text, "(3):  - " + Entry(SaveFileUiRefresh::DamagedSlotGUID));
    EXPECT_FALSE(buttons[2]->interactable) << "a load would refuse the damaged file";
    EXPECT_TRUE(std::filesystem::exists(folder / "SaveFile2")) << "looking at a damaged slot keeps it";
    // Pins one entry to its real wording. If lookups returned an empty string, the comparisons
    // above would still match on both sides.
    EXPECT_EQ(Entry(SaveFileUiRefresh::EmptySlotGUID), "Empty slot");
}

TEST_F(SaveSlotMenuTasksTest, MissingHeaderKeysShowMediumAndTheNoLabelText) {
    struct Case {
        const char* difficulty;
        // Null stands for a difficulty that is not known: its name stays blank, yet the slot can
        // still be loaded. A missing key shows the same entry as Medium.
        const char* guid;
    } cases[] = {{"", "4e62acdb-cf87-403b-99ae-1682f860318e"},        {"Easy", "4daa6357-a945-4a32-9eb2-0e53687b09b8"},
                 {"Medium", "4e62acdb-cf87-403b-99ae-1682f860318e"},  {"Hard", "2c32da4f-a652-49d6-9b3d-1478ca5b4210"},
                 {"Explore", "78ef9226-f250-4b10-a965-866b8e2244f6"}, {"Nightmare", nullptr}};
    for (const Case& c : cases) {
        // The case without a difficulty runs first, so no value from an earlier case can stand in
        // for the missing key. The save name is left out throughout, which brings up the no-label
        // text.
        WriteSlot("SaveFile1", "", c.difficulty);
        Refresh();
        EXPECT_EQ(texts[1]->text,
                  "(2): " + (c.guid ? Entry(c.guid) : std::string()) + " - " + Entry(SaveFileUiRefresh::NoLabelGUID))
            << c.difficulty;
        EXPECT_TRUE(buttons[1]->interactable) << c.difficulty;
    }
}

TEST_F(SaveSlotMenuTasksTest, TheLabelComesFromTheFileOnDiskNotFromTheOpenSlot) {
    WriteSlot("SaveFile", "12/24/2026 - 00:10:00", "Easy");
    SaveFile::SetCache(0);
    // This changes the open slot's cache only. The label keeps 00:10:00 until SyncCache_Save
    // writes the file.
    SaveFile::GetCache().Save("SaveName", std::string("12/24/2026 - 00:20:00"));
    Refresh();
    EXPECT_NE(texts[0]->text.find("00:10:00"), std::string::npos) << "the delayed write has not replaced the file yet";
    SaveFile::SyncCache_Save();
    Refresh();
    EXPECT_NE(texts[0]->text.find("00:20:00"), std::string::npos);
}

TEST_F(SaveSlotMenuTasksTest, SelectDifficultyChangesTheRunsDifficultyAndShowsItsDescriptionOnOneLine) {
    nh::Text& description = Make("Description").AddComponent<nh::Text>();
    for (DifficultyLevel level :
         {DifficultyLevel::Easy, DifficultyLevel::Medium, DifficultyLevel::Hard, DifficultyLevel::Explore}) {
        SelectDifficulty task;
        task.difficultyLevel = level;
        task.difficultyDescription = nh::Ref<nh::Text>(&description);
        EXPECT_EQ(task.Tick(), nh::Status::Success);
        EXPECT_EQ(DifficultyManager::CurrentDifficulty, level);
        // The level's numeric value is the index into the description ids, so their order has to
        // match the enum.
        const std::string authored = Entry(SelectDifficulty::DescriptionGUIDs[static_cast<size_t>(level)]);
        // Makes sure that there is a line break to replace. With a one-line text the comparison
        // below would hold without any replacing.
        ASSERT_NE(authored.find('\n'), std::string::npos) << "the authored description has two lines";
        std::string oneLine = authored;
        std::replace(oneLine.begin(), oneLine.end(), '\n', ' ');
        EXPECT_EQ(description.text, oneLine) << "the line break reads as a space";
    }
    SelectDifficulty unknown;
    // Beyond the four levels tested above. An unknown level must blank the description and not
    // leave the last one standing.
    unknown.difficultyLevel = static_cast<DifficultyLevel>(9);
    unknown.difficultyDescription = nh::Ref<nh::Text>(&description);
    unknown.Tick();
    EXPECT_EQ(description.text, "");
}

TEST_F(SaveSlotMenuTasksTest, ButtonsSetActiveTakesButtonsAndTheObjectsThatCarryThem) {
    ButtonsSetActive off;
    // The list mixes a button component, an object that carries a button and an empty value. The
    // empty one is passed over without failing the task.
    off.buttonList = nh::Value::List{nh::Value(nh::Ref<nh::Component>(buttons[0])),
                                     nh::Value(nh::Ref<nh::GameObject>(&buttons[1]->gameObject())), nh::Value()};
    off.isActive = false;
    EXPECT_EQ(off.Tick(), nh::Status::Success);
    EXPECT_FALSE(buttons[0]->interactable);
    EXPECT_FALSE(buttons[1]->interactable);
    // The third button is not in the list, so it keeps its state.
    EXPECT_TRUE(buttons[2]->interactable);
}

TEST_F(SaveSlotMenuTasksTest, ANewGameTakesTheChosenOrFirstEmptySlotAndWritesNothing) {
    WriteSlot("SaveFile", "12/24/2026 - 01:05:09", "Hard");
    // A value other than 0, so the reset expected below can be seen.
    SavingManager::CheckPoint = 2;
    StartNewGame firstEmpty;
    EXPECT_EQ(firstEmpty.Tick(), nh::Status::Success);
    // Slot 0 has a file, so the first empty one is slot 1. It becomes current, but no file appears
    // for it.
    EXPECT_EQ(SaveFile::Current, "SaveFile1");
    EXPECT_EQ(SavingManager::CheckPoint, 0) << "a new game places its items afresh";
    EXPECT_FALSE(SaveFile::FileExists("SaveFile1"));

    StartNewGame chosen;
    // An explicit choice may land on a filled slot, which the automatic search skips.
    chosen.slot = 0;
    EXPECT_EQ(chosen.Tick(), nh::Status::Success);
    EXPECT_EQ(SaveFile::Current, "SaveFile");
    // Read from the file and not from the open slot, to show that the saved game on disk is
    // untouched.
    EXPECT_EQ(nh::KeyValueFile::LoadFromFile(nh::FileSettings{.name = "SaveFile"}, "DifficultyLevel", std::string()),
              "Hard")
        << "the chosen slot keeps its game until the player saves over it";

    // The new game above left slot 1 without a file, so both remaining slots must be filled before
    // the search can run out.
    WriteSlot("SaveFile1", "a", "Easy");
    WriteSlot("SaveFile2", "b", "Easy");
    StartNewGame full;
    EXPECT_EQ(full.Tick(), nh::Status::Failure) << "no slot is overwritten without the player choosing it";
}

TEST_F(SaveSlotMenuTasksTest, ARetryStartsAgainInTheSlotInUseAndAMenuCanLeaveTheLoadToItsOwnGraph) {
    // No slot has a file in this test, so a search for the first empty one would pick slot 0.
    // Ending on SaveFile2 shows that the current slot was used.
    SaveFile::SetCache(2);
    SavingManager::CheckPoint = 2;
    StartNewGame retry;
    retry.currentSlot = true;
    retry.loadHouse = false;
    EXPECT_EQ(retry.Tick(), nh::Status::Success);
    EXPECT_EQ(SaveFile::Current, "SaveFile2");
    EXPECT_EQ(SavingManager::CheckPoint, 0);
}

TEST_F(SaveSlotMenuTasksTest, UISelectGivesTheFirstShownPageItsDefaultAndSkipsHiddenOnes) {
    struct Case {
        const char* name;
        bool firstShown, secondShown;
        const char* selected; // "" for no selection
    };
    const Case cases[] = {
        {"both shown: the first", true, true, "FirstDefault"},
        {"first hidden: the second", false, true, "SecondDefault"},
        {"none shown: nothing", false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one world, so the selection of the previous case is cleared. Otherwise
        // it would still be there when no page is shown.
        nh::EventSystem::Of(world()).SetSelectedGameObject(nullptr);
        nh::Value::List pages;
        int index = 0;
        for (bool shown : {c.firstShown, c.secondShown}) {
            const std::string name = index++ == 0 ? "First" : "Second";
            nh::GameObject& page = Make(name + "Page");
            nh::GameObject& element = Make(name + "Default", &page.transform());
            element.AddComponent<nh::Button>();
            auto& chooser = page.AddComponent<Global::UISetSelectable>();
            // Keeps SetActive below from selecting anything by itself, which leaves UISelect as
            // the only source of a selection.
            chooser.SetOnEnable = false;
            chooser.OnEnableDefault = &element;
            page.SetActive(shown);
            pages.push_back(nh::Value(nh::Ref<nh::Component>(&chooser)));
        }
        // An empty entry at the end must not break the task, and it is reached in the case where
        // no page is shown.
        pages.push_back(nh::Value());
        UISelect select;
        select.uiList = pages;
        EXPECT_EQ(select.Tick(), nh::Status::Success);
        nh::GameObject* selected = nh::EventSystem::Of(world()).currentSelectedGameObject();
        // No selection is turned into an empty string, which matches the "" of the last case.
        EXPECT_EQ(selected ? selected->name() : std::string(), c.selected);
    }
}

} // namespace
