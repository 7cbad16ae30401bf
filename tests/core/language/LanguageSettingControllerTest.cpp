/*
 * Checks that choosing a language changes the active one, stores the index in the config and
 * raises the translations message once. The game's own texts are used, but saved data goes to a
 * temporary folder. The store and the message list are shared by the whole process, so the fixture
 * clears or unhooks them before and after each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "core/hub/Message.h"
#include "core/language/LanguageController.h"
#include "core/language/LanguageSettingController.h"
#include "core/save/SaveFile.h"
#include "engine/store/DataFolder.h"
#include "tests/core/language/LanguageFixture.h"

namespace {

using namespace Tessoral::Tools::Language;

int translationsRaised = 0;
// A free function, so that the same pointer can be given to Add() and later to Remove().
void CountTranslations() { ++translationsRaised; }

class LanguageSettingControllerTest : public nh::test::LanguageFixture {
protected:
    LanguageSettingControllerTest() {
        UseShippedData();
        // Lies inside the fixture's root, so the base destructor deletes it along with the rest.
        dataFolder = root / "data";
        std::filesystem::create_directories(dataFolder);
        nh::DataFolder::Set(dataFolder.string());
        SaveFile::Reset();
        translationsRaised = 0;
        Message::UpdateTranslations.Add(&CountTranslations);
    }
    ~LanguageSettingControllerTest() override {
        Message::UpdateTranslations.Remove(&CountTranslations);
        SaveFile::Reset();
        nh::DataFolder::Reset();
    }
    std::filesystem::path dataFolder;
};

TEST_F(LanguageSettingControllerTest, SetLanguageSwitchesStoresSyncsAndAnnounces) {
    auto& selector = Make("languages").AddComponent<LanguageSettingController>();
    selector.SetLanguage(1);
    EXPECT_EQ(LanguageController::ActiveLanguage()->TranslationIdx, 1);
    // The default of -1 differs from the stored index, so a value that was not saved cannot pass.
    EXPECT_EQ(SaveFile::GetConfig().Load("CurrentLanguage", -1), 1);
    EXPECT_TRUE(std::filesystem::exists(dataFolder / "Config"));
    EXPECT_EQ(translationsRaised, 1);
}

TEST_F(LanguageSettingControllerTest, UnknownIndexIsStoredWhileTheBaseLanguageShows) {
    auto& selector = Make("languages").AddComponent<LanguageSettingController>();
    selector.SetLanguage(7);
    EXPECT_EQ(LanguageController::ActiveLanguage()->TranslationIdx, 0);
    // Drops the config held in memory, so the 7 read next has to come from disk. The index is kept
    // as chosen, even though language 0 is shown.
    SaveFile::Reset();
    EXPECT_EQ(SaveFile::GetConfig().Load("CurrentLanguage", -1), 7);
}

} // namespace
