/*
 * Checks the boot sequence of PlatformStartUp. While its scene loads it sets the frame rate, vsync
 * and the saved language and sorts out the store objects; about half a second later it switches
 * the input maps, and a tenth of a second after that it asks for the next scene. The first
 * start-up object stays in PlatformStartUp::instance across scene loads, and later copies remove
 * themselves. Tests put scenes into a JSON source by name, load the first one at once, then step
 * frames of 0.04 s to move along that timeline.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "core/language/LanguageController.h"
#include "core/platform/PlatformStartUp.h"
#include "core/save/SaveFile.h"
#include "core/tables/Tags.h"
#include "engine/data/Resources.h"
#include "engine/input/InputConfig.h"
#include "engine/input/InputPlayer.h"
#include "engine/input/InputSystem.h"
#include "engine/object/SceneManager.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/store/DataFolder.h"
#include "engine/time/Time.h"
#include "tests/core/language/LanguageFixture.h"
#include "tests/support/SceneJson.h"

// The scenes below create it only from data.

namespace {

namespace fs = std::filesystem;
using nh::ControllerType;
using nh::GameObject;

// Takes the asset folder from the environment, or the relative path "assets", which then depends
// on the directory the tests are run from.
std::string ShippedAssets() {
    const char* root = std::getenv("NH_ASSETS");
    return root ? root : "assets";
}

// Localization data of its own (two languages), an empty data folder for the settings file, the
// shipped input maps, and scenes given as JSON.
class PlatformStartUpTest : public nh::test::LanguageFixture {
protected:
    // The process id and the test name make the folder unique, so tests running side by side do
    // not share settings. It is emptied first in case an earlier process with the same id left
    // files behind.
    PlatformStartUpTest() {
        data = fs::temp_directory_path() / ("nh-startup-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(data);
        fs::create_directories(data);
        nh::DataFolder::Set(data.string());
        SaveFile::Reset();
        WriteMain();
        Reset();
        scenes = std::make_shared<nh::test::JsonScenes>(shipped);
        world().SetSceneSource(scenes);
        std::string error;
        EXPECT_TRUE(nh::InputConfig::LoadDirectory(shipped + "/input", inputConfig, error)) << error;
        input = &nh::InputSystem::Of(world());
        input->SetConfig(inputConfig);
    }
    // The folder is deleted last, after the settings file and the data folder have been reset.
    ~PlatformStartUpTest() override {
        Reset();
        SaveFile::Reset();
        nh::DataFolder::Reset();
        fs::remove_all(data);
    }
    // Restores statics that outlive a world. The values are also chosen to differ from what
    // start-up writes: the frame rate goes from -1 to 30, vsync from 0 to 2, and EnterButtonSwap
    // from true to false.
    static void Reset() {
        PlatformStartUp::instance = nullptr;
        PlatformStartUp::EnterButtonSwap = true;
        Tags::DefaultMaps = "Default";
        nh::Application::SetTargetFrameRate(-1);
        nh::QualitySettings::SetVSyncCount(0);
    }
    // The text in extra is placed directly before the start-up object, so anything passed there
    // must be complete JSON objects that end in a comma. The name in next is inserted without
    // escaping.
    static std::string StartUpScene(const std::string& next, const std::string& extra = {}) {
        return R"({"version": 1, "objects": [)" + extra + R"({"id": "startup", "name": "StartUp",
          "components": [{"type": "PlatformStartUp", "NextScene": ")" +
               next + R"(", "selectedPlatform": "Itch"}]}]})";
    }
    // Looks only at the keyboard with index 0, which is enough to see whether a whole category was
    // switched.
    bool Enabled(std::string_view category) const {
        return input->player().IsMapEnabled(ControllerType::Keyboard, 0, category);
    }

    const std::string shipped = ShippedAssets();
    fs::path data;
    std::shared_ptr<nh::test::JsonScenes> scenes;
    nh::InputConfig inputConfig;
    nh::InputSystem* input = nullptr;
};

TEST_F(PlatformStartUpTest, StartUpRunsItsTimelineOnRealTimeEvenWhileTheGameIsPaused) {
    scenes->texts["Boot"] = StartUpScene("Next");
    scenes->texts["Next"] = R"({"version": 1, "objects": [{"id": "level"}]})";
    // The index must be saved before Boot loads, because start-up reads it during the load;
    // language 1 is expected below before any frame has run.
    SaveFile::GetConfig().Save("CurrentLanguage", 1);
    // The opposite of what start-up sets, so the switch is visible.
    input->player().SetMapsEnabled(false, "Default");
    input->player().SetMapsEnabled(true, "DefaultSwap");
    Tags::DefaultMaps = "Elsewhere";
    // Game time stands still from here on, so waits counted in scaled time would never end and the
    // scene would never change.
    world().SetTimeScale(0.0f);

    ASSERT_TRUE(world().LoadSceneNow("Boot", nh::LoadSceneMode::Single));
    // These checks come before the first step, so the settings must already have been applied when
    // the scene's objects were created.
    EXPECT_EQ(nh::Application::targetFrameRate(), 30);
    EXPECT_EQ(nh::QualitySettings::vSyncCount(), 2);
    ASSERT_NE(Tessoral::Tools::Language::LanguageController::ActiveLanguage(), nullptr);
    EXPECT_EQ(Tessoral::Tools::Language::LanguageController::ActiveLanguage()->TranslationIdx, 1);
    EXPECT_TRUE(log.Contains("Platform Startup()"));

    StepFrames(12, 0.04f); // 0.48 s of real time
    EXPECT_TRUE(PlatformStartUp::EnterButtonSwap);
    EXPECT_FALSE(Enabled("Default"));
    EXPECT_FALSE(log.Contains("Setup SwapInput"));

    Step(0.04f); // 0.52 s
    EXPECT_TRUE(log.Contains("Setup SwapInput"));
    EXPECT_FALSE(PlatformStartUp::EnterButtonSwap);
    EXPECT_EQ(Tags::DefaultMaps, "Default");
    EXPECT_TRUE(Enabled("Default"));
    // DefaultSwap was enabled above, so here it has to be switched off and not just left alone.
    for (const char* off : {"DefaultSwap", "PhotoModeSwap", "MenuSwap"}) EXPECT_FALSE(Enabled(off)) << off;

    // The set-up ran at 0.52 s, so the load is due at 0.62 s: the frame at 0.60 s is too early and
    // the one at 0.64 s is the first to pass it.
    StepFrames(2, 0.04f); // 0.60 s: not yet 0.1 s after the set-up
    EXPECT_FALSE(log.Contains("Load: "));
    Step(0.04f); // 0.64 s: the load is asked for; it happens at the start of the next frame
    EXPECT_TRUE(log.Contains("Load: Next"));
    Step(0.04f);
    ASSERT_NE(nh::SceneManager::GetActiveScene(), nullptr);
    EXPECT_EQ(nh::SceneManager::GetActiveScene()->name(), "Next");
    // The single load has removed the start-up scene, so an object that belonged to it can only be
    // alive if it was kept apart from its scene.
    EXPECT_EQ(nh::SceneManager::GetSceneByName("Boot"), nullptr);
    // The start-up object survives the load and runs nothing more.
    ASSERT_TRUE(PlatformStartUp::instance);
    EXPECT_EQ(GameObject::Find("StartUp"), &PlatformStartUp::instance->gameObject());
}

TEST_F(PlatformStartUpTest, ALaterStartUpDestroysItsOwnObjectAndTheFirstStaysInCharge) {
    scenes->texts["Boot"] = StartUpScene("Next");
    scenes->texts["Next"] = R"({"version": 1, "objects": []})";
    ASSERT_TRUE(world().LoadSceneNow("Boot", nh::LoadSceneMode::Single));
    PlatformStartUp* first = PlatformStartUp::instance.Get();
    ASSERT_NE(first, nullptr);

    scenes->texts["Again"] = StartUpScene("Next");
    // An additive load leaves the first start-up object and its scene in place, so both exist
    // while the second one is being created.
    ASSERT_TRUE(world().LoadSceneNow("Again", nh::LoadSceneMode::Additive));
    int startUps = 0;
    // Each comparison adds 0 or 1. The copy logs its line before it gives way, so two lines are
    // expected even though one object remains.
    for (const auto& line : log.lines()) startUps += line.text == "Platform Startup()";
    EXPECT_EQ(startUps, 2);
    Step(0.04f); // the copy goes at the end of the frame
    EXPECT_EQ(PlatformStartUp::instance.Get(), first);
    EXPECT_EQ(nh::FindObjectsOfType<PlatformStartUp>().size(), 1u);
}

TEST_F(PlatformStartUpTest, TheStartUpSceneShownAgainMovesOnToItsNextSceneOnceMore) {
    // As after the credits: the game goes back to the start-up scene, whose copy goes at once.
    scenes->texts["Boot"] = StartUpScene("Next");
    scenes->texts["Next"] = R"({"version": 1, "objects": []})";
    scenes->texts["Again"] = StartUpScene("Other");
    scenes->texts["Other"] = R"({"version": 1, "objects": [{"id": "other"}]})";
    ASSERT_TRUE(world().LoadSceneNow("Boot", nh::LoadSceneMode::Single));
    // One second in all, well past the load asked for at 0.64 s and the frame that carries it out.
    StepFrames(25, 0.04f);
    ASSERT_EQ(nh::SceneManager::GetActiveScene()->name(), "Next");
    ASSERT_TRUE(world().LoadSceneNow("Again", nh::LoadSceneMode::Single));
    StepFrames(25, 0.04f);
    ASSERT_NE(nh::SceneManager::GetActiveScene(), nullptr);
    // The first scene named Next and the second names Other, so arriving here shows that the scene
    // just loaded decides where to go, although the first start-up object is the one that remains.
    EXPECT_EQ(nh::SceneManager::GetActiveScene()->name(), "Other");
    EXPECT_EQ(nh::FindObjectsOfType<PlatformStartUp>().size(), 1u);
}

TEST_F(PlatformStartUpTest, AnUnknownNextSceneIsReportedAndTheStartUpSceneStays) {
    scenes->texts["Boot"] = StartUpScene("Nowhere");
    ASSERT_TRUE(world().LoadSceneNow("Boot", nh::LoadSceneMode::Single));
    // Long enough for the load to be asked for and to fail; the log must then hold both the
    // request and an error with the scene's name.
    StepSeconds(0.8f, 0.04f);
    EXPECT_TRUE(log.Contains("Load: Nowhere"));
    EXPECT_TRUE(log.Contains(nh::LogLevel::Error, "Nowhere"));
    EXPECT_EQ(nh::SceneManager::GetActiveScene()->name(), "Boot");
}

TEST_F(PlatformStartUpTest, StoreObjectsFollowTheSelectedPlatform) {
    struct Case {
        const char* platform;
        bool withSteam, withGog;
        bool steamAlive, steamActive, gogAlive, gogActive;
    };
    // The columns are the selected platform, which store objects the scene contains, and then
    // whether each should still exist and be active. The results for an object that is not in the
    // scene are not checked.
    const Case cases[] = {
        {"Steam", true, true, true, true, false, false},
        {"Steam", false, true, false, false, false, false}, // no Steam object: GOG goes, nothing is shown
        {"GOG", true, true, false, false, true, true},
        {"Itch", true, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        // Clears instance, so the start-up object of this row counts as the first one and not as a
        // copy that removes itself.
        Reset();
        std::string objects;
        if (c.withSteam) objects += R"({"id": "steam", "active": false},)";
        if (c.withGog) objects += R"({"id": "gog", "active": false},)";
        // Each reference starts with a comma because it follows the platform value. A store object
        // left out of the scene is left out here too, so its field stays unset.
        std::string refs =
            std::string(c.withSteam ? R"(, "Steam": "steam")" : "") + (c.withGog ? R"(, "GOG": "gog")" : "");
        scenes->texts["Store"] = R"({"version": 1, "objects": [)" + objects +
                                 R"({"id": "startup", "components": [{"type": "PlatformStartUp", "NextScene": "Store",
                                   "selectedPlatform": ")" +
                                 c.platform + "\"" + refs + "}]}]}";
        ASSERT_TRUE(world().LoadSceneNow("Store", nh::LoadSceneMode::Single)) << c.platform;
        // One short frame lets pending destruction finish, yet ends long before the timeline would
        // load NextScene.
        Step(0.04f);
        // A null result can mean inactive or destroyed, so it only answers the active columns;
        // alive() below tells the two apart.
        GameObject* steam = GameObject::Find("steam");
        GameObject* gog = GameObject::Find("gog");
        // Find sees active objects only: look the inactive ones up through the scene.
        auto alive = [&](const char* name) {
            bool found = false;
            for (GameObject* root : nh::SceneManager::GetActiveScene()->roots())
                found = found || (root->name() == name && root->alive());
            return found;
        };
        if (c.withSteam) {
            EXPECT_EQ(alive("steam"), c.steamAlive) << c.platform;
            EXPECT_EQ(steam != nullptr, c.steamActive) << c.platform;
        }
        if (c.withGog) {
            EXPECT_EQ(alive("gog"), c.gogAlive) << c.platform;
            EXPECT_EQ(gog != nullptr, c.gogActive) << c.platform;
        }
        // The start-up object survives scene loads, so without this it would still be there when
        // the next row loads its own.
        if (PlatformStartUp* s = PlatformStartUp::instance.Get()) world().DestroyImmediate(s->gameObject());
    }
}

} // namespace
