#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/language/LanguageController.h"
#include "core/language/LanguageSettingController.h"
#include "core/save/SaveFile.h"
#include "engine/base/StaticResets.h"
#include "engine/object/SceneManager.h"
#include "flow/menus/TitleMenu.h"
#include "tests/scenarios/HouseScenario.h"

namespace nh::test {
namespace {

using Tessoral::Tools::Language::LanguageController;
using Tessoral::Tools::Language::LanguageTranslation;

// The language the player chooses is kept in the data folder's settings file and is the language of the next
// start of the game, as the shipped start-up scene plays it.
class LanguageKeptInHouseTest : public HouseScenario {
protected:
    ~LanguageKeptInHouseTest() override { SetLanguage(0); }
    static void SetLanguage(int index) {
        LanguageTranslation language;
        language.TranslationIdx = index;
        LanguageController::SetActiveLanguage(language);
    }
    static int Active() {
        const LanguageTranslation* language = LanguageController::ActiveLanguage();
        return language ? language->TranslationIdx : -1;
    }
    // The game as the headless program starts it: the start-up scene, then past the title into the house.
    void StartTheGame() {
        const std::string start = Connect();
        LoadInputMaps();
        TitleMenu::NewGameAtOnce = true;
        LoadScene(start);
        StepSeconds(1.5f, Frame);
        ASSERT_EQ(SceneManager::GetActiveScene()->name(), "House");
    }
    // What a new run of the program knows: nothing but the data folder.
    void Quit() {
        ResetWorld();
        StaticResets::ResetAll();
        SetLanguage(0);
    }
};

TEST_F(LanguageKeptInHouseTest, TheChosenLanguageIsTheLanguageOfTheNextStart) {
    StartTheGame();
    EXPECT_EQ(Active(), 0);
    auto& selector = world().CreateObject("Languages").AddComponent<LanguageSettingController>();
    selector.SetLanguage(1);
    EXPECT_EQ(Active(), 1);
    Quit();
    ASSERT_TRUE(std::filesystem::exists(data / "Config"));
    log.Clear();

    StartTheGame();
    EXPECT_EQ(Active(), 1);
    EXPECT_FALSE(log.Contains("no key 'CurrentLanguage'"));

    // Back to English, and that too is kept.
    world().CreateObject("Languages").AddComponent<LanguageSettingController>().SetLanguage(0);
    Quit();
    StartTheGame();
    EXPECT_EQ(Active(), 0);
}

} // namespace
} // namespace nh::test
