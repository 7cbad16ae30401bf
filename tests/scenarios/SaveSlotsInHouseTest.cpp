#include <gtest/gtest.h>

#include "core/modes/DifficultyManager.h"
#include "core/save/SaveFile.h"
#include "engine/object/GameObject.h"
#include "engine/object/SceneManager.h"
#include "engine/store/KeyValueFile.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "flow/save/SavingManager.h"
#include "tests/scenarios/HouseScenario.h"

namespace {

using nh::GameObject;

class SaveSlotsInHouseTest : public nh::test::HouseScenario {
protected:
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
    std::string SlotText(int slot) { return Part("Slot" + std::to_string(slot) + "Label").GetComponent<nh::Text>()->text; }
    // A left click in the middle of the button, as a person with the mouse gives it.
    void Click(std::string_view name) {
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
        nh::KeyValueFile slot(nh::FileSettings{.name = "SaveFile1"});
        slot.Save("SaveName", std::string("12/24/2026 - 01:05:09"));
        slot.Save("DifficultyLevel", std::string("Hard"));
        ASSERT_TRUE(slot.Sync());
    }
    OpenPauseMenu();
    EXPECT_EQ(SlotText(0), "(1):  - Empty slot");
    EXPECT_EQ(SlotText(1), "(2): Hard - 12/24/2026 - 01:05:09");
    EXPECT_FALSE(Part("Slot0Load").GetComponent<nh::Button>()->interactable);
    EXPECT_TRUE(Part("Slot1Load").GetComponent<nh::Button>()->interactable);
}

TEST_F(SaveSlotsInHouseTest, ANewGameOnHardStartsTheHouseInTheSlotThePlayerChose) {
    {
        nh::KeyValueFile slot(nh::FileSettings{.name = "SaveFile"});
        slot.Save("SaveName", std::string("12/24/2026 - 01:05:09"));
        ASSERT_TRUE(slot.Sync());
    }
    OpenPauseMenu();
    Click("DifficultyHard");
    EXPECT_EQ(DifficultyManager::CurrentDifficulty, DifficultyLevel::Hard);
    EXPECT_NE(Part("DifficultyDescription").GetComponent<nh::Text>()->text.find("Hard"), std::string::npos);
    SavingManager::CheckPoint = 2;
    Click("Slot2NewGame");
    Play(0.5f);
    EXPECT_EQ(SaveFile::Current, "SaveFile2");
    EXPECT_EQ(SavingManager::CheckPoint, 0);
    EXPECT_EQ(nh::SceneManager::GetActiveScene()->name(), "House");
    EXPECT_EQ(DifficultyManager::CurrentDifficulty, DifficultyLevel::Hard) << "the new house plays on Hard";
    EXPECT_FALSE(SaveFile::FileExists("SaveFile2")) << "starting writes nothing";
    EXPECT_EQ(nh::KeyValueFile::LoadFromFile(nh::FileSettings{.name = "SaveFile"}, "SaveName", std::string()),
              "12/24/2026 - 01:05:09");
}

} // namespace
