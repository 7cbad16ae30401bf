/*
 * Tests the two static settings classes, Config and ConfigData, and the events they raise. Plain
 * listener functions write each event as text into one shared list, so a test can compare content
 * and order together. Both classes keep their state in statics, so the fixture sets known values
 * before each test and takes its listeners off afterwards. Screen modes are supplied by
 * ScreenLists, as the tests run without a real display.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/hub/Message.h"
#include "core/settings/Config.h"
#include "core/settings/ConfigData.h"
#include "core/tables/InputNames.h"
#include "engine/input/InputConfig.h"
#include "engine/input/InputSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/time/Time.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

// The listeners are free functions without access to the fixture, so the list is static and the
// fixture constructor empties it for each test.
std::vector<std::string>& Heard() {
    static std::vector<std::string> heard;
    return heard;
}
void OnSmoothing(const float& value) { Heard().push_back("smoothing " + Str(value)); }
void OnCrouch(const bool& on) { Heard().push_back(std::string("crouch ") + (on ? "on" : "off")); }
void OnSpeed(const bool& run) { Heard().push_back(std::string("speed ") + (run ? "run" : "walk")); }
void OnResolution(const int& w, const int& h, const bool& full) {
    Heard().push_back("resolution " + Str(w, "x", h, full ? " full" : " window"));
}
void OnSensitivity(const float& value) { Heard().push_back("sensitivity " + Str(value)); }

class ConfigTest : public WorldFixture {
protected:
    ConfigTest() {
        Heard().clear();
        Message::Config::RightAxisTurnSmoothingEvent.Add(&OnSmoothing);
        Message::Config::CrouchLockToggleEvent.Add(&OnCrouch);
        Message::Config::SpeedToggleEvent.Add(&OnSpeed);
        ConfigData::ResolutionUpdateEvent.Add(&OnResolution);
        ConfigData::SensitivityCameraUpdateEvent.Add(&OnSensitivity);
        // Known starting values: no modes, full screen, keyboard and mouse input, and a different
        // sensitivity per device (8 and 4) so that a mix-up would show.
        ConfigData::Resolutions.clear();
        ConfigData::ResCurrent = 0;
        ConfigData::FullScreenCurrent = true;
        ConfigData::InputTypeCurrent = ConfigData::InputType::KeyboardMouse;
        ConfigData::SensitivityCameraSettingKeyboard = 8;
        ConfigData::SensitivityCameraSettingXinput = 4;
        Config::resolution = 0;
    }
    ~ConfigTest() override {
        Message::Config::RightAxisTurnSmoothingEvent.Remove(&OnSmoothing);
        Message::Config::CrouchLockToggleEvent.Remove(&OnCrouch);
        Message::Config::SpeedToggleEvent.Remove(&OnSpeed);
        ConfigData::ResolutionUpdateEvent.Remove(&OnResolution);
        ConfigData::SensitivityCameraUpdateEvent.Remove(&OnSensitivity);
        ConfigData::Resolutions.clear();
        // InvertCameraToggle changes this shared name, and later tests would otherwise look up the
        // inverted action.
        InputNames::LookVertical = "Look Vertical";
    }
    // Replaces the modes the world's screen offers. Config and ConfigData pick them up in their
    // own calls, so this must come before ResolutionSetup or ResolutionToggle.
    void ScreenLists(std::vector<Resolution> list, Resolution current) {
        ScreenSettings& screen = ScreenSettings::Of(world());
        screen.resolutions = std::move(list);
        screen.current = current;
    }
};

TEST_F(ConfigTest, StartingAConfigSetsTheDefaultsAndRaisesTheirEventsInOrder) {
    Make("Settings").AddComponent<Config>();
    Step();
    // Comparing the whole list also fixes the order and the number of events: smoothing is
    // announced twice with the same value.
    EXPECT_EQ(Heard(), (std::vector<std::string>{"crouch off", "speed walk", "smoothing 5", "smoothing 5"}));
    EXPECT_EQ(Config::Ui::InvertMouse, "NO");
    EXPECT_EQ(Config::Ui::CrouchLock, "FALSE");
    EXPECT_EQ(Config::Ui::Speed, "WALK");
    EXPECT_FLOAT_EQ(Config::SensitivityMouse(), 0.5f);
    EXPECT_FLOAT_EQ(Config::LookSensitivity, 0.75f) << "the last sensitivity set";
    Config::SpeedNext();
    EXPECT_EQ(Config::Ui::Speed, "RUN");
    EXPECT_TRUE(Config::speed);
}

TEST_F(ConfigTest, StepsWrapAsTheSettingsScreenCyclesThem) {
    struct Case {
        int from, antiAliasing, vsync;
    };
    // Each start value serves both settings. Anti-aliasing cycles 0, 2, 4, 8 and back to 0, while
    // values outside the cycle (1 and 16) stay as they are. Vsync goes 0, 1, 2 and back to 0, and
    // larger values also go to 0.
    for (Case c : {Case{0, 2, 1}, Case{2, 4, 0}, Case{4, 8, 0}, Case{8, 0, 0}, Case{16, 16, 0}, Case{1, 1, 2}}) {
        QualitySettings::SetAntiAliasing(c.from);
        Config::AntiAlasingNext();
        EXPECT_EQ(Config::AntiAlasing(), c.antiAliasing) << "from " << c.from;
        QualitySettings::SetVSyncCount(c.from);
        Config::VsyncNext();
        EXPECT_EQ(Config::Vsync(), c.vsync) << "from " << c.from;
    }
    const auto& names = RenderSystem::Of(world()).qualityNames();
    // Starts at the last quality level so that the next step has to wrap to index 0.
    Config::SetQuality(int(names.size()) - 1);
    EXPECT_EQ(Config::Ui::Quality, names.back());
    Config::QualityNext();
    EXPECT_EQ(Config::Quality(), 0);
    EXPECT_EQ(Config::Ui::Quality, names[0]);
}

TEST_F(ConfigTest, TheDisplayTextsFollowTheSettings) {
    // The current mode is second in the list, so ResolutionSetup must find index 1 and not just
    // keep the 0 set by the fixture.
    ScreenLists({{800, 600, 60}, {1280, 720, 60}}, {1280, 720, 60});
    Config::ResolutionSetup();
    EXPECT_EQ(Config::resolution, 1);
    struct Case {
        int samples, vsync;
        const char *antiAliasing, *vsyncText;
    };
    for (Case c : {Case{0, 0, "OFF", "OFF"}, Case{4, 1, "4xMS", "ON"}, Case{8, 2, "8xMS", "EVERY SECOND FRAME"}}) {
        QualitySettings::SetAntiAliasing(c.samples);
        QualitySettings::SetVSyncCount(c.vsync);
        // The values were set directly on QualitySettings, past Config, so its texts need this
        // refresh to follow them.
        Config::refreshUi();
        EXPECT_EQ(Config::Ui::AntiAliasing, c.antiAliasing);
        EXPECT_EQ(Config::Ui::Vsync, c.vsyncText);
    }
    EXPECT_EQ(Config::Ui::Resolution, "1280x720");
    EXPECT_EQ(Config::Ui::FullScreen, "WINDOW");
}

TEST_F(ConfigTest, ResolutionNextSkipsModesOfTheSameSize) {
    // Modes 0 and 1 differ only in refresh rate. From 0 the step passes over 1 to 2, and from 2 it
    // wraps to 0.
    ScreenLists({{800, 600, 60}, {800, 600, 75}, {1280, 720, 60}}, {800, 600, 60});
    Config::ResolutionSetup();
    ASSERT_EQ(Config::resolution, 0);
    Config::ResolutionNext();
    EXPECT_EQ(Config::resolution, 2);
    Config::ResolutionNext();
    EXPECT_EQ(Config::resolution, 0);
    // With no other size to find, the search must stop after one round instead of running forever.
    ScreenLists({{800, 600, 60}, {800, 600, 75}}, {800, 600, 60});
    Config::ResolutionNext();
    EXPECT_EQ(Config::resolution, 0) << "one size all round: back where it started";
    // An empty list is logged and leaves the index at 0.
    ScreenLists({}, {800, 600, 60});
    Config::ResolutionSetup();
    EXPECT_TRUE(log.Contains("No screen resolutions"));
    EXPECT_EQ(Config::resolution, 0);
}

TEST_F(ConfigTest, InvertMouseFlipsTheMouseLookBindingOfPlayerZero) {
    // The smallest map that has something to invert: one mouse axis bound to "Look Vertical" in a
    // category enabled from the start.
    InputConfig config;
    std::string error;
    ASSERT_TRUE(InputConfig::Parse(R"({"actions": [{"name": "Look Vertical", "type": "Axis"}],
        "categories": [{"name": "Default", "enabledAtStart": true}],
        "maps": [{"category": "Default", "controller": "Mouse", "bindings": [{"element": "Mouse Vertical", "action": "Look Vertical"}]}]})",
                                   "test.input.json", config, error))
        << error;
    InputSystem::Of(world()).SetConfig(std::move(config));
    EXPECT_FALSE(Config::InvertMouse());
    Config::InvertMouseNext();
    EXPECT_TRUE(Config::InvertMouse());
    EXPECT_EQ(Config::Ui::InvertMouse, "YES");
}

TEST_F(ConfigTest, ConfigDataSwapsInputAndScreenModes) {
    // Swapping announces the joystick's own sensitivity, 4. Setting 6 afterwards changes only that
    // device's value and leaves the keyboard's 8 alone.
    ConfigData::SwapInput(ConfigData::InputType::Joystick);
    ConfigData::SensitivityCamera(6);
    EXPECT_FLOAT_EQ(ConfigData::SensitivityCameraSettingXinput, 6);
    EXPECT_FLOAT_EQ(ConfigData::SensitivityCameraSettingKeyboard, 8);
    // Inversion here works by switching to another action name, unlike Config, which flips the
    // binding itself.
    ConfigData::InvertCameraToggle();
    EXPECT_EQ(InputNames::LookVertical, "LookVerticalInvert");

    ConfigData::ResolutionToggle();
    EXPECT_TRUE(log.Contains("Screen resolutions: 0")) << "nothing to step through headless";
    ScreenLists({{800, 600, 60}, {1280, 720, 60}}, {800, 600, 60});
    // Steps from index 0 to 1280x720, still full screen. The toggle after it keeps that size and
    // changes only the mode, so each call raises one resolution event.
    ConfigData::ResolutionToggle();
    ConfigData::FullScreenToggle();
    EXPECT_EQ(Heard(), (std::vector<std::string>{"sensitivity 4", "sensitivity 6", "resolution 1280x720 full",
                                                 "resolution 1280x720 window"}));
    EXPECT_EQ(Screen::currentResolution(), (Resolution{1280, 720, 60}));
    EXPECT_FALSE(Screen::fullScreen());
    ConfigData::AntiAlasingToggle();
    EXPECT_EQ(QualitySettings::antiAliasing(), 2);
}

} // namespace
} // namespace nh::test
