/*
 * Works the settings page of the running house by mouse, pad and touch, and checks each change in
 * the label, in the game and in the saved file. A test begins with EnterHouse, which finds the
 * page, and then opens it, mostly through the pause menu. Find resolves paths below the page, and
 * Label, Click and Tap build on the objects it returns. Restart throws away the world and the
 * static state, so that only the data folder carries over and EnterHouse has to run again.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "core/effects/CRT.h"
#include "core/effects/PixelNostalgia.h"
#include "core/haptics/VibrationManager.h"
#include "core/input/MobileController.h"
#include "core/save/SaveFile.h"
#include "engine/audio/AudioMixer.h"
#include "engine/base/StaticResets.h"
#include "engine/data/ResourceCache.h"
#include "engine/graph/GraphOwner.h"
#include "engine/input/InputPlayer.h"
#include "engine/object/GameObject.h"
#include "engine/render/CameraFilter.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/store/KeyValueFile.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "flow/audio/SnapshotReferences.h"
#include "flow/hud/MetersStealth.h"
#include "tests/scenarios/HouseScenario.h"

namespace nh::test {
namespace {

// The settings page as a player meets it in the house: opened from the pause menu, changed with the mouse,
// the keys, the pad or a finger, and the changes kept in the data folder for the next start.
class SettingsMenuInHouseTest : public HouseScenario {
protected:
    void EnterHouse() {
        LoadHouseInEnglish();
        Play(0.5f);
        menu = GameObject::Find("SettingsMenu");
        ASSERT_NE(menu, nullptr) << "the house holds the settings page";
        page = Child(menu, "SettingsPage");
        ASSERT_NE(page, nullptr);
    }
    // Needs EnterHouse first, since the last check reads the page found there. The pause panel has
    // to be showing before its button can be clicked.
    void OpenFromPause() {
        Press("Escape");
        Play(0.2f);
        GameObject* pause = Child(GameObject::Find("PauseMenu"), "PausedPanel");
        ASSERT_TRUE(pause && pause->activeInHierarchy());
        Click(*Child(pause, "SettingsButton"));
        ASSERT_TRUE(page->activeInHierarchy()) << "the pause menu's button opens the settings";
    }
    // What a new run of the program knows: nothing but the data folder.
    void Restart() {
        ResetWorld();
        // Settings live partly in statics such as VibrationManager::VibrationEnabled. Without this
        // reset they would survive the new world, and a change that was never saved would look as
        // if it had been.
        StaticResets::ResetAll();
        // Both pointed into the world that is now gone; EnterHouse sets them again.
        menu = page = nullptr;
    }
    GameObject& Find(std::string_view path) {
        GameObject* at = page;
        size_t start = 0;
        // Goes down one name at a time. For "VideoPage/Quality" the slash is at 9, so "VideoPage"
        // is taken and start becomes 10; no further slash is found, so min gives the length 17,
        // "Quality" is taken, and start 18 ends the loop. A name that is not found turns the
        // pointer null and ends it early.
        while (at && start <= path.size()) {
            const size_t slash = std::min(path.find('/', start), path.size());
            at = Child(at, path.substr(start, slash - start));
            start = slash + 1;
        }
        EXPECT_NE(at, nullptr) << path;
        return *at;
    }
    std::string Label(std::string_view path, std::string_view label = "Label") {
        GameObject& owner = Find(path);
        GameObject* text = Child(&owner, label);
        // Buttons carry their text on a child, while the slider values carry it on the object
        // itself, which is the fallback here.
        return text ? text->GetComponent<Text>()->text : owner.GetComponent<Text>()->text;
    }
    // Gives a screen point at the object's middle height and the given share of its width: a rect
    // starting at x = 100 and 400 wide gives 200 for 0.25.
    Vector2 At(GameObject& object, float across = 0.5f) {
        const UiRect rect = object.GetComponent<RectTransform>()->screenRect();
        return {rect.x + rect.width * across, rect.center().y};
    }
    void Click(GameObject& object, float across = 0.5f) {
        keys().MouseMove(At(object, across));
        // The pointer rests on the object for a frame before the press, and press and release fall
        // in different frames, so the page sees hover, down and up one after the other.
        Step(Frame);
        keys().MouseButton(0, true);
        Step(Frame);
        keys().MouseButton(0, false);
        PlayFrames(3);
    }
    void Tap(GameObject& object) {
        keys().TouchDown(0, At(object));
        Step(Frame);
        keys().TouchUp(0, At(object));
        // The finger lifts where it came down, so this reads as a tap and not as a drag. The three
        // frames let the page react before a check.
        PlayFrames(3);
    }
    float Mixer(const char* parameter) {
        float value = 999;
        // Fetches the mixer on every call and keeps no pointer, so it also works after Restart.
        EXPECT_TRUE(Resources::Load<AudioMixer>("Game")->GetFloat(parameter, value)) << parameter;
        return value;
    }
    GameObject* Selected() { return EventSystem::Of(world()).currentSelectedGameObject(); }

    GameObject* menu = nullptr;
    GameObject* page = nullptr;
};

TEST_F(SettingsMenuInHouseTest, ChangesMadeWithTheMouseTakeEffectAndOutliveARestart) {
    EnterHouse();
    OpenFromPause();
    EXPECT_EQ(Label("VideoPage/Quality"), "QUALITY: HIGH");
    EXPECT_EQ(Label("VideoPage/Resolution"), "1280x720");
    EXPECT_EQ(Label("VideoPage/FovSliderValue", ""), "70");
    EXPECT_EQ(Label("VideoPage/VerticalSync"), "Vertical sync: Off")
        << "the house paces itself at every second refresh";

    Click(Find("VideoPage/Quality"));
    EXPECT_EQ(Label("VideoPage/Quality"), "QUALITY: ULTRA");
    EXPECT_EQ(RenderSystem::Of(world()).qualityLevel(), 4);
    Click(Find("VideoPage/CrtFilter"));
    EXPECT_EQ(Label("VideoPage/CrtFilter"), "CRT filter: CURVED TUBE");

    Click(Find("SettingsTabs/AudioTab"));
    ASSERT_TRUE(Find("AudioPage").activeInHierarchy());
    EXPECT_FALSE(Find("VideoPage").activeInHierarchy());
    // The fresh master level is -16 dB; on a scale from -80 to 0 that is 64 of 80, shown as 80
    // percent.
    EXPECT_EQ(Label("AudioPage/MasterSliderValue", ""), "80");
    // A quarter of the way along the master slider: -60 dB, shown as 25.
    Click(Find("AudioPage/MasterSlider"), 0.25f);
    // A quarter of the way from -80 to 0 is -80 + 20 = -60. The tolerance allows for where exactly
    // the click lands on the track.
    EXPECT_NEAR(Find("AudioPage/MasterSlider").GetComponent<Slider>()->value, -60, 1.5f);
    EXPECT_NEAR(Mixer("VolumeMaster"), -60, 1.5f);
    // The click may land slightly off -60, so the text shown now is kept and compared with the one
    // after the restart.
    const std::string master = Label("AudioPage/MasterSliderValue", "");

    Click(Find("SettingsTabs/ControlsTab"));
    Click(Find("ControlsPage/Vibration"));
    EXPECT_EQ(Label("ControlsPage/Vibration"), "VIBRATION: Off");
    EXPECT_FALSE(VibrationManager::VibrationEnabled);

    Click(Find("SettingsBack"));
    EXPECT_FALSE(page->activeInHierarchy());
    EXPECT_TRUE(SaveFile::FileExists("Config"));

    Restart();
    EnterHouse();
    // Checked before the page is opened, so the saved values must take effect as the house starts
    // and not only when the page is shown.
    EXPECT_EQ(RenderSystem::Of(world()).qualityLevel(), 4);
    EXPECT_NEAR(Mixer("VolumeMaster"), -60, 1.5f);
    EXPECT_FALSE(VibrationManager::VibrationEnabled);
    OpenFromPause();
    EXPECT_EQ(Label("VideoPage/Quality"), "QUALITY: ULTRA");
    EXPECT_EQ(Label("VideoPage/CrtFilter"), "CRT filter: CURVED TUBE");
    // No tab is clicked after the restart, so the labels of pages that are not showing have to be
    // filled in too.
    EXPECT_EQ(Label("AudioPage/MasterSliderValue", ""), master);
    EXPECT_EQ(Label("ControlsPage/Vibration"), "VIBRATION: Off");
}

TEST_F(SettingsMenuInHouseTest, EveryEntryChangesItsKeyItsLabelAndThePlay) {
    EnterHouse();
    OpenFromPause();
    auto* body = GameObject::Find("Player")->GetComponent<OrsolinClone::FirstPersonController>();
    Camera* camera = Camera::main();
    ASSERT_TRUE(body && camera);
    // A component that is missing counts as switched off.
    const auto filter = [&](auto* component) { return component && component->enabled(); };
    struct Entry {
        const char* tab;
        const char* button;
        // The name in the settings file, which can differ from the button's: TouchLayout writes
        // TouchControlType.
        const char* key;
        // The text expected after one press from the fresh settings.
        const char* label;
        // Asked after the click, and true once the game itself shows the change. It is plain true
        // for texture stretching and text above, where only the label and the key are checked.
        std::function<bool()> applied;
    };
    // The entries share one house and one page, so the changes pile up and each entry is pressed
    // just once. The captures are references to locals of this test, which outlive the table.
    const Entry entries[] = {
        {"VideoTab", "Quality", "quality", "QUALITY: ULTRA",
         [&] { return RenderSystem::Of(world()).qualityLevel() == 4; }},
        {"VideoTab", "Resolution", "resolution", "1440x1080",
         [&] { return Screen::currentResolution().width == 1440 && Screen::currentResolution().height == 1080; }},
        {"VideoTab", "FullScreen", "fullScreen", "Display: Windowed", [&] { return !Screen::fullScreen(); }},
        // Performance mode paces the house whatever the two keys say.
        {"VideoTab", "VerticalSync", "vSync", "Vertical sync: Off", [&] { return QualitySettings::vSyncCount() == 2; }},
        {"VideoTab", "FrameLimit", "frameLimit", "Frame limit: 30",
         [&] { return Application::targetFrameRate() == 30; }},
        {"VideoTab", "MotionBlur", "MotionBlur", "Motion blur: Off",
         [&] { return !filter(camera->GetComponent<MotionBlurFilter>()); }},
        {"VideoTab", "TextureStretching", "TextureStretching", "Texture stretching: On", [] { return true; }},
        {"VideoTab", "CrtFilter", "crtFormat", "CRT filter: CURVED TUBE",
         [&] { return filter(camera->GetComponent<CRT>()); }},
        {"VideoTab", "VideoFilter", "videoFormat", "Video filter: PIXELS",
         [&] { return filter(camera->GetComponent<PixelNostalgia>()); }},
        {"ControlsTab", "TouchLayout", "TouchControlType", "TOUCH LAYOUT TAPE DECK",
         [] { return MobileController::VHSMode; }},
        {"ControlsTab", "Vibration", "Vibration", "VIBRATION: Off", [] { return !VibrationManager::VibrationEnabled; }},
        {"ControlsTab", "InvertLook", "invertY", "Vertical look: Inverted",
         [&] { return InputSystem::Of(world()).player().GetAxisInvert(ControllerType::Mouse, "Look Vertical"); }},
        {"ControlsTab", "SmoothLook", "smoothLook", "Smooth look: On", [&] { return body->mouseLook.isSmooth; }},
        {"ControlsTab", "HeadBob", "headBob", "Head bob: Off", [&] { return !body->useHeadBobSetting; }},
        {"ControlsTab", "Crouch", "crouchToggle", "Crouch: Hold", [&] { return !body->CrouchToggleHold; }},
        {"ControlsTab", "StealthMeters", "StealthMeters", "Stealth meters: Off",
         [&] { return FindObjectsOfType<Global::Ui::MetersStealth>(true)[0]->canvasGroup->alpha == 0; }},
        {"ControlsTab", "TextAbove", "textAbove", "Text above: On", [] { return true; }},
        {"AudioTab", "HighPitch", "highPitchAudio", "High pitch: Off", [&] { return Mixer("HighPitch") == -80; }},
    };
    // Tells which page each tab shows; at() throws for a tab that is not listed here.
    const std::map<std::string, std::string> pages = {
        {"VideoTab", "VideoPage"}, {"ControlsTab", "ControlsPage"}, {"AudioTab", "AudioPage"}};
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.button);
        // This local is a name and hides the fixture's page pointer inside the loop; Find still
        // uses the pointer.
        const std::string page = pages.at(e.tab);
        Click(Find(std::string("SettingsTabs/") + e.tab));
        const std::string path = page + "/" + e.button;
        const std::string before = Label(path);
        Click(Find(path));
        EXPECT_EQ(Label(path), e.label) << "was " << before;
        EXPECT_TRUE(e.applied());
        // A separate store opened on the file shows what is on disk, not what SaveFile holds in
        // memory.
        EXPECT_TRUE(KeyValueFile(FileSettings{.name = "Config"}).KeyExists(e.key)) << e.key << " written to disk";
    }
}

TEST_F(SettingsMenuInHouseTest, TheTapeFilterSwitchesTheMixToTheTapeSound) {
    EnterHouse();
    OpenFromPause();
    // The format has five values, 0 to 4, so five presses are enough to meet each one. The label
    // is read before each press, so the loop stops on TAPE and does not step past it.
    for (int press = 0; press < 5 && Label("VideoPage/VideoFilter") != "Video filter: TAPE"; ++press)
        Click(Find("VideoPage/VideoFilter"));
    ASSERT_EQ(Label("VideoPage/VideoFilter"), "Video filter: TAPE");
    EXPECT_EQ(SnapshotReferences::CurrentSnapshot, "VHS");
    // One step beyond the tape has to bring the normal mix back, so the snapshot must follow the
    // filter in both directions.
    Click(Find("VideoPage/VideoFilter"));
    EXPECT_EQ(Label("VideoPage/VideoFilter"), "Video filter: RETRO");
    EXPECT_EQ(SnapshotReferences::CurrentSnapshot, "Normal");
}

TEST_F(SettingsMenuInHouseTest, EscapeClosesThePageWithThePauseMenu) {
    EnterHouse();
    OpenFromPause();
    // A single Escape has to close both the pause panel and the settings page that was opened from
    // it.
    Press("Escape");
    PlayFrames(3);
    EXPECT_FALSE(Child(GameObject::Find("PauseMenu"), "PausedPanel")->activeInHierarchy());
    EXPECT_FALSE(page->activeInHierarchy()) << "the settings do not stay over the game";
}

TEST_F(SettingsMenuInHouseTest, APadStartsOnTheFirstTabAndWalksDownIntoThePage) {
    EnterHouse();
    keys().ConnectJoystick(0);
    // Holds the element at 1 for one frame and then lets it go, so one call counts as one press
    // and not as a held direction that moves on again.
    const auto pad = [&](const char* element) {
        keys().JoystickElement(0, element, 1);
        Step(Frame);
        keys().JoystickElement(0, element, 0);
        PlayFrames(3);
    };
    pad("Menu Button");
    ASSERT_TRUE(Child(GameObject::Find("PauseMenu"), "PausedPanel")->activeInHierarchy());
    // What the pause menu's settings entry does when the pad presses it.
    menu->GetComponent<GraphOwner>()->SendEvent("Open");
    PlayFrames(2);
    EXPECT_EQ(Selected(), &Find("SettingsTabs/VideoTab")) << "the pad starts on the first tab";
    pad("D-Pad Right");
    EXPECT_EQ(Selected(), &Find("SettingsTabs/ControlsTab"));
    // Goes back to the video tab first, since Down leads into the page of the tab that is
    // selected.
    pad("D-Pad Left");
    pad("D-Pad Down");
    EXPECT_EQ(Selected(), &Find("VideoPage/Quality")) << "down from the tabs leads into the shown page";
    pad("A");
    EXPECT_EQ(Label("VideoPage/Quality"), "QUALITY: ULTRA");
    // The fallback 0 is not the expected 4, so the press has to have stored the value.
    EXPECT_EQ(SaveFile::GetConfig().Load<int>("quality", 0), 4);
}

TEST_F(SettingsMenuInHouseTest, AFingerTogglesAnEntry) {
    EnterHouse();
    OpenFromPause();
    // The mouse only brings up the right page; the entry itself is changed by touch.
    Click(Find("SettingsTabs/ControlsTab"));
    EXPECT_EQ(Label("ControlsPage/HeadBob"), "Head bob: On");
    Tap(Find("ControlsPage/HeadBob"));
    EXPECT_EQ(Label("ControlsPage/HeadBob"), "Head bob: Off");
    // The fallback is true, so only a stored false passes.
    EXPECT_FALSE(SaveFile::GetConfig().Load<bool>("headBob", true));
}

TEST_F(SettingsMenuInHouseTest, ChoosingAnotherLanguageRelabelsThePage) {
    EnterHouse();
    OpenFromPause();
    Click(Find("LanguageSpanish"));
    EXPECT_EQ(Label("VideoPage/Quality"), "CALIDAD: ALTA");
    // Both the name of the entry and its state, On, have to change language, and they do so while
    // the page stays open.
    EXPECT_EQ(Label("VideoPage/MotionBlur"), "Desenfoque de movimiento: Activado");
    Click(Find("LanguageEnglish"));
    EXPECT_EQ(Label("VideoPage/Quality"), "QUALITY: HIGH");
}

} // namespace
} // namespace nh::test
