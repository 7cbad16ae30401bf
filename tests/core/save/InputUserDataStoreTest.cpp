/*
 * Checks that axis inversions and the player's device assignments survive a restart through the
 * Config save file. A test changes the state or seeds the file's keys directly, then calls Load
 * and looks at the player. NextRun stands in for the restart: it forgets the open files and puts
 * the configured maps back, so whatever Load restores after it must have come from disk.
 */
#include "core/save/InputUserDataStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/save/SaveFile.h"
#include "engine/input/InputConfig.h"
#include "engine/input/InputSystem.h"
#include "engine/store/DataFolder.h"
#include "tests/support/WorldFixture.h"

namespace {

namespace fs = std::filesystem;
using nh::ControllerType;

// The shipped maps over a real, empty data folder; the facade forgets its open files around it.
class InputUserDataStoreTest : public nh::test::WorldFixture {
protected:
    InputUserDataStoreTest() {
        // The process id and test name keep test processes running side by side out of each
        // other's folders; clearing it first removes anything left under the same name.
        folder = fs::temp_directory_path() / ("nh-inputdata-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        nh::DataFolder::Set(folder.string());
        SaveFile::Reset();
        // Without NH_ASSETS the maps are looked up relative to the working directory, so the tests
        // must then run from the directory that holds "assets".
        const char* root = std::getenv("NH_ASSETS");
        std::string error;
        EXPECT_TRUE(nh::InputConfig::LoadDirectory(std::string(root ? root : "assets") + "/input", config, error))
            << error;
        NextRun();
    }
    ~InputUserDataStoreTest() override {
        SaveFile::Reset();
        nh::DataFolder::Reset();
        fs::remove_all(folder);
    }
    // What a fresh start sees: the configured maps and the settings file as it is on disk.
    void NextRun() {
        SaveFile::Reset();
        nh::InputSystem::Of(world()).SetConfig(config);
    }
    nh::InputPlayer& player() { return nh::InputSystem::Of(world()).player(); }

    fs::path folder;
    nh::InputConfig config;
};

TEST_F(InputUserDataStoreTest, InvertFlagsAndAssignmentsAreKeptInConfigAndRestoredAtStart) {
    player().SetAxisInvert(ControllerType::Mouse, "Look Vertical", true);
    player().SetAxisInvert(ControllerType::Joystick, "Look Vertical", true);
    player().AssignMouse(false);
    InputUserDataStore::Save(world());
    EXPECT_TRUE(fs::exists(folder / "Config"));

    NextRun();
    // Proves that NextRun really undid the inversion; otherwise the checks after Load would pass
    // even if Load did nothing.
    ASSERT_FALSE(player().GetAxisInvert(ControllerType::Mouse, "Look Vertical"));
    EXPECT_TRUE(SaveFile::GetConfig().KeyExists("Input.Player0.MouseMaps"));
    InputUserDataStore::Load(world());
    EXPECT_TRUE(player().GetAxisInvert(ControllerType::Mouse, "Look Vertical"));
    EXPECT_TRUE(player().GetAxisInvert(ControllerType::Joystick, "Look Vertical"));
    EXPECT_FALSE(player().hasMouse());
    EXPECT_TRUE(player().hasKeyboard());
}

TEST_F(InputUserDataStoreTest, AFirstStartKeepsTheConfiguredMapsQuietly) {
    InputUserDataStore::Load(world());
    EXPECT_FALSE(player().GetAxisInvert(ControllerType::Mouse, "Look Vertical"));
    EXPECT_FALSE(log.Contains(nh::LogLevel::Error, "Input."));
    EXPECT_FALSE(log.Contains(nh::LogLevel::Warning, "Input."));
}

TEST_F(InputUserDataStoreTest, AKeyOfAnotherTypeIsLoggedWithFileAndKeyAndLeavesTheMapsAlone) {
    // A number sits where the stored maps belong. No sync is needed for Load to meet it, because
    // GetConfig hands out the same object each time.
    SaveFile::GetConfig().Save("Input.Player0.MouseMaps", 3);
    SaveFile::GetConfig().Save("Input.Player0.Assignments", std::string(R"({"keyboard": true, "mouse": false})"));
    InputUserDataStore::Load(world());
    EXPECT_TRUE(log.Contains(nh::LogLevel::Error, "Config: Input.Player0.MouseMaps"));
    EXPECT_FALSE(player().GetAxisInvert(ControllerType::Mouse, "Look Vertical"));
    EXPECT_FALSE(player().hasMouse()); // the well-formed key still applies
}

} // namespace
