/*
 * Runs the slot menu in the played house and checks the labels, the buttons, the slot files on
 * disk and the static state of SaveFile, SavingManager and DifficultyManager. Slots count from 0
 * while their labels count from 1: slot 0 is the file SaveFile and shows (1), slot 2 is SaveFile2
 * and shows (3). Tests that need a filled slot write its file before the house loads. The menu
 * pointer has to be set, by OpenPauseMenu or by the test itself, before Part, SlotText or Click is
 * used.
 */
#include <gtest/gtest.h>

#include "core/modes/DifficultyManager.h"
#include "core/save/SaveFile.h"
#include "engine/graph/Blackboard.h"
#include "engine/object/GameObject.h"
#include "engine/object/SceneManager.h"
#include "engine/store/KeyValueFile.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "flow/save/SavingManager.h"
#include "tests/scenarios/HouseScenario.h"

namespace {

using nh::GameObject;

class SaveSlotsInHouseTest : public nh::test::HouseScenario {
protected:
    // Loads the house itself, so slot files a test prepares must be written before this call.
    void OpenPauseMenu() {
        LoadHouseInEnglish();
        Play(0.5f);
        Press("Escape");
        Play(0.2f);
        menu = GameObject::Find("SaveSlotMenu");
        ASSERT_NE(menu, nullptr) << "the slot menu opens with the pause menu";
    }
    GameObject& Part(std::string_view name) {
        GameObject* part = Child(menu, name);
        EXPECT_NE(part, nullptr) << name;
        return *part;
    }
    std::string SlotText(int slot) {
        return Part("Slot" + std::to_string(slot) + "Label").GetComponent<nh::Text>()->text;
    }
    // A left click in the middle of the button, as a person with the mouse gives it.
    void Click(std::string_view name) {
        // The position is read from the layout at each click. Move, press and release each get a
        // step of their own, so the game sees them as separate changes.
        const nh::Vector2 at = Part(name).GetComponent<nh::RectTransform>()->screenRect().center();
        keys().MouseMove(at);
        Step(Frame);
        keys().MouseButton(0, true);
        Step(Frame);
        keys().MouseButton(0, false);
        Step(Frame);
    }

    GameObject* menu = nullptr;
};

TEST_F(SaveSlotsInHouseTest, ThePauseMenuShowsTheSlotsFromTheirFiles) {
    {
        // The braces end this file object's life before the house loads, and Sync has to succeed
        // first, so the menu reads finished data from disk.
        nh::KeyValueFile slot(nh::FileSettings{.name = "SaveFile1"});
        slot.Save("SaveName", std::string("12/24/2026 - 01:05:09"));
        slot.Save("DifficultyLevel", std::string("Hard"));
        ASSERT_TRUE(slot.Sync());
    }
    OpenPauseMenu();
    // The label is the slot number, the difficulty, a dash and the save name. An empty slot has no
    // difficulty, which leaves two spaces between the colon and the dash.
    EXPECT_EQ(SlotText(0), "(1):  - Empty slot");
    EXPECT_EQ(SlotText(1), "(2): Hard - 12/24/2026 - 01:05:09");
    EXPECT_FALSE(Part("Slot0Load").GetComponent<nh::Button>()->interactable);
    EXPECT_TRUE(Part("Slot1Load").GetComponent<nh::Button>()->interactable);
}

TEST_F(SaveSlotsInHouseTest, DeletingASlotRemovesItsFileAndEmptiesItsLabel) {
    {
        nh::KeyValueFile slot(nh::FileSettings{.name = "SaveFile2"});
        slot.Save("SaveName", std::string("12/24/2026 - 01:05:09"));
        ASSERT_TRUE(slot.Sync());
    }
    OpenPauseMenu();
    // No DifficultyLevel was written to this file, and the label then shows Medium.
    EXPECT_EQ(SlotText(2), "(3): Medium - 12/24/2026 - 01:05:09");
    Click("Slot2Delete");
    EXPECT_FALSE(SaveFile::FileExists("SaveFile2"));
    EXPECT_EQ(SlotText(2), "(3):  - Empty slot");
    EXPECT_FALSE(Part("Slot2Load").GetComponent<nh::Button>()->interactable);
}

TEST_F(SaveSlotsInHouseTest, ANewGameOnHardStartsTheHouseInTheSlotThePlayerChose) {
    {
        // Fills slot 0 so that the last check can show that a new game in slot 2 leaves the other
        // slot's file as it was.
        nh::KeyValueFile slot(nh::FileSettings{.name = "SaveFile"});
        slot.Save("SaveName", std::string("12/24/2026 - 01:05:09"));
        ASSERT_TRUE(slot.Sync());
    }
    OpenPauseMenu();
    Click("DifficultyHard");
    EXPECT_EQ(DifficultyManager::CurrentDifficulty, DifficultyLevel::Hard);
    EXPECT_NE(Part("DifficultyDescription").GetComponent<nh::Text>()->text.find("Hard"), std::string::npos);
    // A value other than 0, so that the 0 expected below proves the new game reset it.
    SavingManager::CheckPoint = 2;
    Click("Slot2NewGame");
    Play(0.5f);
    EXPECT_EQ(SaveFile::Current, "SaveFile2");
    EXPECT_EQ(SavingManager::CheckPoint, 0);
    EXPECT_EQ(nh::SceneManager::GetActiveScene()->name(), "House");
    // Checked a second time because the house has been loaded anew since the click on Hard.
    EXPECT_EQ(DifficultyManager::CurrentDifficulty, DifficultyLevel::Hard) << "the new house plays on Hard";
    EXPECT_FALSE(SaveFile::FileExists("SaveFile2")) << "starting writes nothing";
    EXPECT_EQ(nh::KeyValueFile::LoadFromFile(nh::FileSettings{.name = "SaveFile"}, "SaveName", std::string()),
              "12/24/2026 - 01:05:09");
}

TEST_F(SaveSlotsInHouseTest, TheSaveHotKeyWritesTheSlotAndLightsTheLoadButtonUp) {
    LoadHouseInEnglish();
    Play(0.5f);
    // The pause menu has not been opened here, so the menu is reached by walking down from
    // PauseMenu and not by its own name as in OpenPauseMenu.
    menu = Child(Child(GameObject::Find("PauseMenu"), "PausedPanel"), "SaveSlotMenu");
    ASSERT_NE(menu, nullptr);
    nh::Button* loadGame = Part("LoadGame").GetComponent<nh::Button>();
    EXPECT_FALSE(loadGame->interactable) << "no slot file yet";
    Press("F9");
    // 3.5 s stays short of the 4 s delay. The further 1.0 s below brings the total to 4.5 s, past
    // it.
    Play(3.5f);
    EXPECT_FALSE(SaveFile::FileExists("SaveFile")) << "the write waits 4 s after the save";
    Play(1.0f);
    EXPECT_TRUE(SaveFile::FileExists("SaveFile"));
    // Checked before Escape is pressed, so the button has to light up without the menu being
    // opened.
    EXPECT_TRUE(loadGame->interactable);
    Press("Escape");
    Play(0.2f);
    // rfind with position 0 matches only at the very start, so this compares the beginning of the
    // label and leaves the save name open.
    EXPECT_EQ(SlotText(0).rfind("(1): Medium - ", 0), 0u) << SlotText(0);
    EXPECT_TRUE(Part("Slot0Load").GetComponent<nh::Button>()->interactable);
}

TEST_F(SaveSlotsInHouseTest, PlayTimeCountsWhilePlayingAndStandsStillWhileGameTimeIsPaused) {
    // playTime is static and outlives a house, so the count starts from a known 0.
    SavingManager::playTime = 0;
    LoadHouseInEnglish();
    // The half second keeps the checks away from the moment a second is counted: 3.5 s gives 3,
    // the paused 3 s add nothing, and 2 s more make 5.5 s, which gives 5.
    Play(3.5f);
    EXPECT_EQ(SavingManager::playTime, 3);
    nh::Time::SetTimeScale(0);
    Play(3);
    EXPECT_EQ(SavingManager::playTime, 3);
    nh::Time::SetTimeScale(1);
    Play(2);
    EXPECT_EQ(SavingManager::playTime, 5);
}

TEST_F(SaveSlotsInHouseTest, SavingToSlotTwoFromThePauseMenuAndLoadingItBringsTheHouseBack) {
    OpenPauseMenu();
    Click("Slot1Save");
    Play(4.5f);
    ASSERT_TRUE(SaveFile::FileExists("SaveFile1"));
    Play(1.2f); // the menu reads the slots again each second while it is open
    EXPECT_EQ(SlotText(1).rfind("(2): Medium - ", 0), 0u) << SlotText(1);
    EXPECT_TRUE(Part("Slot1Load").GetComponent<nh::Button>()->interactable);
    // Cleared so that the 2 expected below can only have been set after the click on load.
    SavingManager::CheckPoint = 0;
    Click("Slot1Load");
    Play(1.0f);
    EXPECT_EQ(SaveFile::Current, "SaveFile1");
    EXPECT_EQ(SavingManager::CheckPoint, 2) << "the load request ran";
    EXPECT_EQ(nh::SceneManager::GetActiveScene()->name(), "HouseLoad");
}

TEST_F(SaveSlotsInHouseTest, TheClockPuzzleKeepsItsSolvedFlagThroughASaveAndALoad) {
    LoadHouseInEnglish();
    Play(0.5f);
    GameObject* clock = GameObject::Find("WallClock");
    ASSERT_NE(clock, nullptr);
    // Sets the flag straight on the blackboard in place of playing the puzzle, since only its way
    // through the file matters here.
    clock->GetComponent<nh::Blackboard>()->Set("Solved", true);
    SavingManager* saving = SavingManager::Of(world());
    ASSERT_NE(saving, nullptr);
    saving->SaveGameFile(1);
    Play(4.5f);
    ASSERT_TRUE(SaveFile::FileExists("SaveFile1"));
    // Looks only for the name Solved in the stored text. Its value is checked after the load, on
    // the restored blackboard.
    EXPECT_TRUE(nh::KeyValueFile::LoadFromFile(nh::FileSettings{.name = "SaveFile1"}, "WallClock", std::string())
                    .find("Solved") != std::string::npos)
        << "the clock's graph stored its blackboard under its object's name while handling the save";

    // The loading house restores the chosen slot at its start.
    LoadScene("HouseLoad");
    Play(1.0f);
    // Loading a scene builds new objects, so the clock is looked up again and the earlier pointer
    // is not used past this point.
    clock = GameObject::Find("WallClock");
    ASSERT_NE(clock, nullptr);
    GameObject* door = Child(clock, "ClockDoor");
    ASSERT_NE(door, nullptr);
    EXPECT_TRUE(clock->GetComponent<nh::Blackboard>()->Get<bool>("Solved"));
    EXPECT_FALSE(door->activeSelf()) << "the loaded clock opens its little door again";
}

} // namespace
