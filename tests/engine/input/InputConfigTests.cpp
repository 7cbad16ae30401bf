#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/input/InputConfig.h"
#include "engine/input/InputSystem.h"
#include "tests/engine/input/InputTestConfig.h"

namespace nh::test {
namespace {

std::string AssetsRoot() {
    const char* root = std::getenv("NH_ASSETS");
    return root ? root : "assets";
}

TEST(InputConfig, DemoConfigurationDefinesEveryGameActionAndCategory) {
    InputConfig config;
    std::string error;
    ASSERT_TRUE(InputConfig::LoadDirectory(AssetsRoot() + "/input", config, error)) << error;
    for (const char* action : {"Reload",
                               "DebugMode",
                               "Strafe",
                               "Move Vertical",
                               "Run",
                               "Jump",
                               "Crouch",
                               "Flashlight",
                               "Action",
                               "Right Shoulder Look",
                               "Left Shoulder Look",
                               "EquipShuffle",
                               "Drop Item",
                               "Zoom",
                               "Menu",
                               "Inventory",
                               "Item Change",
                               "Command",
                               "PhotoMode",
                               "PhotoPicture",
                               "PhotoHideUI",
                               "UIHorizontal",
                               "UIVertical",
                               "UISubmit",
                               "PhotoModeEnableMouse",
                               "Peak Look",
                               "Look Horizontal",
                               "Look Vertical",
                               "Look Behind",
                               "CameraQuickToggle",
                               "CameraModeNext",
                               "uiSubmit",
                               "uiCancel",
                               "uiHorizontal",
                               "uiVertical",
                               "NextSubtitle",
                               "InventoryUiOff",
                               "MenuOff",
                               "UICancel"})
        EXPECT_GE(config.FindAction(action), 0) << action;
    for (const char* category :
         {"Default", "DefaultSwap", "PhotoMode", "PhotoModeSwap", "Menu", "MenuSwap", "Ui", "Dialogue", "Document"})
        EXPECT_GE(config.FindCategory(category), 0) << category;

    World world;
    InputSystem& input = InputSystem::Of(world);
    input.SetConfig(config);
    InputPlayer& player = input.player();
    EXPECT_TRUE(player.IsMapEnabled(ControllerType::Keyboard, 0, "Default"));
    EXPECT_FALSE(player.IsMapEnabled(ControllerType::Keyboard, 0, "DefaultSwap"));
    EXPECT_TRUE(player.IsMapEnabled(ControllerType::Joystick, -1, "Default"));
    // The look axis can be inverted for the mouse and for pads.
    EXPECT_FALSE(player.ElementMapsWithAction("Look Vertical", true).empty());
    player.SetAxisInvert(ControllerType::Mouse, "Look Vertical", true);
    player.SetAxisInvert(ControllerType::Joystick, "Look Vertical", true);
    EXPECT_TRUE(player.GetAxisInvert(ControllerType::Mouse, "Look Vertical"));
    EXPECT_TRUE(player.GetAxisInvert(ControllerType::Joystick, "Look Vertical"));
    // The setting holds in every category that binds the look axis, photo mode included.
    for (const char* category : {"Default", "PhotoMode", "DefaultSwap", "Dialogue"}) {
        input.player().SetAllMapsEnabled(false);
        input.player().SetMapsEnabled(true, category);
        input.injected()->MouseMotion({0, 10});
        input.Update(0.1);
        EXPECT_LT(input.player().GetAxis("Look Vertical"), 0.f) << category;
    }
}

TEST(InputConfig, SwapCategoriesExchangeTheConfirmAndBackButtons) {
    InputConfig config;
    std::string error;
    ASSERT_TRUE(InputConfig::LoadDirectory(AssetsRoot() + "/input", config, error)) << error;
    World world;
    InputSystem& input = InputSystem::Of(world);
    input.SetConfig(config);
    auto& inject = *input.injected();
    inject.ConnectJoystick(0);
    input.player().SetAllMapsEnabled(false);
    input.player().SetMapsEnabled(true, "MenuSwap");
    inject.JoystickElement(0, "B", 1.f);
    input.Update(0.1);
    EXPECT_TRUE(input.player().GetButton("UISubmit"));
    EXPECT_FALSE(input.player().GetButton("UICancel"));
}

struct BadConfig {
    const char* text;
    const char* expected; // part of the error: the key and the problem
};

class MalformedConfig : public ::testing::TestWithParam<BadConfig> {};

TEST_P(MalformedConfig, FailsNamingTheFileAndKey) {
    InputConfig config;
    config.actions.push_back({"Kept"});
    std::string error;
    EXPECT_FALSE(InputConfig::Parse(GetParam().text, "bad.input.json", config, error));
    EXPECT_NE(error.find("bad.input.json: "), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().expected), std::string::npos) << error;
    ASSERT_EQ(config.actions.size(), 1u); // untouched
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedConfig,
    ::testing::Values(
        BadConfig{R"({"actions": [{"name": "Jump"})", "invalid JSON at line 1"},
        BadConfig{R"([1, 2])", "bad.input.json: expected an object, got an array"},
        BadConfig{R"({"actions": {"name": "Jump"}})", R"(key "actions": expected an array, got an object)"},
        BadConfig{R"({"actions": [{"type": "Button"}]})", R"(key "actions[0].name": missing)"},
        BadConfig{R"({"actions": [{"name": "Jump", "type": "Trigger"}]})",
                  R"(key "actions[0].type": expected one of Button, Axis, got "Trigger")"},
        BadConfig{R"({"actions": [{"name": "Jump"}, {"name": "Jump"}]})",
                  R"(key "actions[1].name": action "Jump" defined twice)"},
        BadConfig{R"({"actions": [{"name": "Jump"}], "categories": [{"name": "Default"}],
                      "maps": [{"category": "Default", "controller": "Keyboard",
                                "bindings": [{"element": "Spacebar", "action": "Jump"}]}]})",
                  R"(key "maps[0].bindings[0].element": unknown Keyboard element "Spacebar")"},
        BadConfig{R"({"actions": [{"name": "Jump"}], "categories": [{"name": "Default"}],
                      "maps": [{"category": "Default", "controller": "Joystick",
                                "bindings": [{"element": "A", "action": "Jmup"}]}]})",
                  R"(key "maps[0].bindings[0].action": unknown action "Jmup")"},
        BadConfig{R"({"actions": [{"name": "Jump"}], "categories": [{"name": "Default"}],
                      "maps": [{"category": "Gameplay", "controller": "Mouse", "bindings": []}]})",
                  R"(key "maps[0].category": unknown category "Gameplay")"},
        BadConfig{R"({"actions": [{"name": "Jump"}], "categories": [{"name": "Default"}],
                      "maps": [{"category": "Default", "controller": "Wheel", "bindings": []}]})",
                  R"(key "maps[0].controller": expected one of Keyboard, Mouse, Joystick, Custom, got "Wheel")"},
        BadConfig{R"({"actions": [{"name": "Jump"}], "categories": [{"name": "Default", "enabledAtStart": 1}]})",
                  R"(key "categories[0].enabledAtStart": expected true or false, got a number)"},
        BadConfig{R"({"joystickDeadZone": 2})", R"(key "joystickDeadZone": out of range: 2 (0..0.95))"}));

TEST(InputConfig, MissingFileIsNamed) {
    InputConfig config;
    std::string error;
    EXPECT_FALSE(InputConfig::LoadFile("/nonexistent/x.input.json", config, error));
    EXPECT_EQ(error, "/nonexistent/x.input.json: file not found");
}

TEST(InputConfig, FilesOfAFolderMergeAndMayBindEachOthersActions) {
    namespace fs = std::filesystem;
    fs::path folder = fs::temp_directory_path() / ("nh-input-merge-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / "a.input.json")
        << R"({"actions": [{"name": "Jump"}], "categories": [{"name": "Default", "enabledAtStart": true}]})";
    std::ofstream(folder / "b.input.json")
        << R"({"maps": [{"category": "Default", "controller": "Keyboard", "bindings": [{"element": "space", "action": "Jump"}]}]})";
    InputConfig config;
    std::string error;
    ASSERT_TRUE(InputConfig::LoadDirectory(folder.string(), config, error)) << error;
    ASSERT_EQ(config.maps.size(), 1u);
    EXPECT_EQ(config.maps[0].bindings[0].action, 0);
    EXPECT_EQ(config.maps[0].bindings[0].element, "Space"); // the standard spelling

    std::ofstream(folder / "c.input.json") << R"({"actions": [{"name": "Jump"}]})";
    EXPECT_FALSE(InputConfig::LoadDirectory(folder.string(), config, error));
    EXPECT_NE(error.find("c.input.json: key \"actions\": action \"Jump\" is already defined"), std::string::npos)
        << error;
    fs::remove_all(folder);
}

TEST(InputConfig, PadElementsAcceptEitherLabelling) {
    InputConfig config = ParseSmallConfig();
    const InputMapDef& menuPad = config.maps.back();
    EXPECT_EQ(menuPad.bindings[0].element, "B"); // written "Circle Button"
    EXPECT_EQ(menuPad.bindings[1].element, "A"); // written "Cross Button"
}

} // namespace
} // namespace nh::test
