/*
 * Checks the prompt of one locked cabinet: on sight, after a refused try with empty hands, and
 * after a change of language. The fixture builds its own setup on WorldFixture, with a private
 * data folder, the game's data and input maps, and a scene that already has the player facing the
 * cabinet, so no aiming is needed. EnterHouse must run before anything else in a test, since it
 * fills the pointers and loads the key maps that Press relies on.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "app/GameData.h"
#include "core/hub/Message.h"
#include "core/language/LanguageController.h"
#include "core/modes/DifficultyManager.h"
#include "core/save/SaveFile.h"
#include "engine/input/InjectedInputBackend.h"
#include "engine/input/InputConfig.h"
#include "engine/input/InputSystem.h"
#include "engine/object/GameObject.h"
#include "engine/store/DataFolder.h"
#include "engine/ui/Graphic.h"
#include "interactables/StateInteractable.h"
#include "player/InteractionSystem.h"
#include "tests/support/WorldFixture.h"

namespace {

namespace fs = std::filesystem;

// The house opened with the player in the hall facing the locked cabinet, played headless at the
// app's 1/30 s frame with keys on the shipped input maps.
class LookAtTheCabinetTest : public nh::test::WorldFixture {
protected:
    LookAtTheCabinetTest() {
        // The process id and test name keep runs side by side out of each other's folder, and
        // anything left under that name is cleared before use.
        data = fs::temp_directory_path() / ("nh-cabinet-scenario-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(data);
        nh::DataFolder::Set(data.string());
    }
    // Language, save file and data folder are static and would carry over into the next test, so
    // each is put back. The folder is deleted last, once nothing points to it.
    ~LookAtTheCabinetTest() override {
        Language(0);
        SaveFile::Reset();
        nh::DataFolder::Reset();
        fs::remove_all(data);
    }
    static void Language(int index) {
        Tessoral::Tools::Language::LanguageTranslation language;
        language.TranslationIdx = index;
        Tessoral::Tools::Language::LanguageController::SetActiveLanguage(language);
    }
    // The data is connected and the input maps are set before the scene loads. Each of the three
    // steps fills error, which the assertion prints.
    void EnterHouse() {
        std::string start, error;
        ASSERT_TRUE(nh::GameData::Connect(world(), nh::GameData::AssetsRoot(), start, error)) << error;
        nh::InputConfig config;
        ASSERT_TRUE(nh::InputConfig::LoadDirectory((nh::GameData::AssetsRoot() / "input").string(), config, error))
            << error;
        nh::InputSystem::Of(world()).SetConfig(std::move(config));
        ASSERT_TRUE(world().LoadSceneNow("HouseAtCabinet", nh::LoadSceneMode::Single, &error)) << error;
        nh::GameObject* player = nh::GameObject::Find("Player");
        ASSERT_NE(player, nullptr);
        look = player->GetComponent<OrsolinClone::InteractionSystem>();
        ASSERT_NE(look, nullptr);
        prompt = look->interactionTextPsx.Get();
        ASSERT_NE(prompt, nullptr);
        nh::GameObject* cabinetObject = nh::GameObject::Find("HallCabinet");
        ASSERT_NE(cabinetObject, nullptr);
        cabinet = cabinetObject->GetComponent<OrsolinClone::StateInteractable>();
        Play(1.0f);
    }
    void Play(float seconds) { StepSeconds(seconds, 1.0f / 30.0f); }
    // Press and release fall in separate frames, so the game sees the key held for one frame. One
    // call takes two frames, or 1/15 s.
    void Press(const char* key) {
        auto& keys = *nh::InputSystem::Of(world()).injected();
        keys.KeyDown(key);
        Step(1.0f / 30.0f);
        keys.KeyUp(key);
        Step(1.0f / 30.0f);
    }

    fs::path data;
    OrsolinClone::InteractionSystem* look = nullptr;
    OrsolinClone::StateInteractable* cabinet = nullptr;
    nh::Text* prompt = nullptr;
};

TEST_F(LookAtTheCabinetTest, TheCabinetsPromptShowsOnTheHudAndItsLockHoldsWithoutTheKey) {
    EnterHouse();
    EXPECT_EQ(look->currentlyLookingAt.Get(), cabinet);
    EXPECT_EQ(prompt->text, "Open the cabinet");
    EXPECT_TRUE(look->IsUICanvasActive());

    Press("E"); // empty hands: the lock refuses, then the prompt comes back
    EXPECT_EQ(prompt->text, "It's locked. A key might open it");
    EXPECT_EQ(cabinet->stateIndexCurrent, 0);
    // Waits out the refusal, which has given way to the usual prompt by 2.1 s.
    Play(2.1f);
    EXPECT_EQ(prompt->text, "Open the cabinet");

    Language(1);
    // Setting the language does not raise this event, so the test does it before expecting the
    // Spanish prompt.
    Message::UpdateTranslations.Raise();
    Play(0.1f);
    EXPECT_EQ(prompt->text, "Abrir el armario");
}

} // namespace
