/*
 * Runs the settings menu's tasks against real save files and checks three things together: the
 * value stored, the text shown and the state of the engine. The toggle tasks read a key, step or
 * flip it and write it back, while the label task turns stored values and engine state into
 * localized text. Each task finishes in one tick, so a test is mostly a matter of preparing the
 * config, running the task and reading the results. Language, touch layout and vibration are
 * global, so the base fixture sets them back after each test.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "core/effects/Gamma.h"
#include "core/haptics/VibrationManager.h"
#include "core/hub/Message.h"
#include "core/input/MobileController.h"
#include "core/language/LanguageController.h"
#include "core/save/SaveFile.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/input/InjectedInputBackend.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraFilter.h"
#include "engine/render/Screen.h"
#include "engine/store/KeyValueFile.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Slider.h"
#include "flow/hud/MetersStealth.h"
#include "flow/settings/SettingsMenuTasks.h"
#include "flow/settings/UpdatePlayerSettings.h"
#include "tests/flow/save/SaveSlotFolder.h"

namespace {

using namespace GraphTasks;
using Tessoral::Tools::Language::LanguageController;
using Tessoral::Tools::Language::LanguageTranslation;

// Index 0 is English and 1 Spanish in these tests. Labels already written are refreshed when
// UpdateTranslations is raised, which callers do themselves.
void SetLanguage(int index) {
    LanguageTranslation language;
    language.TranslationIdx = index;
    LanguageController::SetActiveLanguage(language);
}

// The menu tasks against a real, empty data folder and the shipped texts, in English.
class SettingsMenuTasksTest : public nh::test::SaveSlotFixture {
protected:
    SettingsMenuTasksTest() {
        // The save files have to be set up before anything calls config(), which hands out the
        // file itself and not a copy.
        SaveFile::InitializeSaveFiles();
        SetLanguage(0);
        MobileController::VHSMode = false;
    }
    ~SettingsMenuTasksTest() override {
        // These are static values that outlive the fixture. Left changed, they would leak into
        // whichever test runs next in the same process.
        SetLanguage(0);
        MobileController::VHSMode = false;
        VibrationManager::VibrationEnabled = true;
    }
    nh::KeyValueFile& config() { return SaveFile::GetConfig(); }
    nh::Text& MakeText(std::string name) { return Make(std::move(name)).AddComponent<nh::Text>(); }
    // One tick must be enough: a task that kept running would fail here, so callers can check its
    // effects straight away.
    template <class T>
    static void Run(T& task) {
        EXPECT_EQ(task.Tick(), nh::Status::Success);
    }
};

TEST_F(SettingsMenuTasksTest, VolumesShowFromZeroToAHundredWithHalvesToTheEvenNeighbour) {
    // The range from -80 to 0 dB maps linearly to 0 to 100: -60 dB gives 20 / 80, so 25. Halves go
    // to the even neighbour: -78 dB is 2.5 and shows 2, -74 dB is 7.5 and shows 8, -70 dB is 12.5
    // and shows 12.
    const std::pair<float, const char*> cases[] = {{-80, "0"}, {-16, "80"}, {0, "100"},  {-60, "25"},
                                                   {-78, "2"}, {-74, "8"},  {-70, "12"}, {-42, "48"}};
    for (const auto& [db, shown] : cases) EXPECT_EQ(VolumeDisplayConversion(db), shown) << db << " dB";
}

TEST_F(SettingsMenuTasksTest, QualityCyclesOneToFourAndTheLowLevelsPickThePlainestFilters) {
    struct Case {
        std::optional<int> stored;
        int written;
        bool filters;
    } cases[] = {{4, 1, true}, {1, 2, true}, {2, 3, false}, {std::nullopt, 4, false}, {0, 1, true}, {9, 1, true}};
    for (const Case& c : cases) {
        config().Clear();
        if (c.stored) config().Save<int>("quality", *c.stored);
        QualityToggle toggle;
        Run(toggle);
        const std::string at = c.stored ? std::to_string(*c.stored) : "missing";
        EXPECT_EQ(config().Load<int>("quality", -1), c.written) << at;
        // The file was cleared for this case, so -1 means that the toggle left the filter key
        // alone, as it must for levels 3 and 4.
        EXPECT_EQ(config().Load<int>("videoFormat", -1), c.filters ? 4 : -1) << at;
        EXPECT_EQ(config().Load<int>("crtFormat", -1), c.filters ? 1 : -1) << at;
    }
}

TEST_F(SettingsMenuTasksTest, ResolutionAndFrameLimitStepThroughTheirListsAndWrap) {
    struct Case {
        const char* key;
        std::optional<int> stored;
        int written;
    } cases[] = {{"resolution", 5, 6},  {"resolution", 17, 0}, {"resolution", std::nullopt, 6},
                 {"resolution", 40, 0}, {"resolution", -3, 0}, {"frameLimit", std::nullopt, 4},
                 {"frameLimit", 6, 0},  {"frameLimit", 0, 1}};
    for (const Case& c : cases) {
        config().Clear();
        if (c.stored) config().Save<int>(c.key, *c.stored);
        if (std::string_view(c.key) == "resolution") {
            ResolutionToggle toggle;
            Run(toggle);
        } else {
            FrameLimitToggle toggle;
            Run(toggle);
        }
        // The -99 only marks a missing key in the failure message; it is never stored.
        EXPECT_EQ(config().Load<int>(c.key, -1), c.written) << c.key << " " << c.stored.value_or(-99);
    }
}

// Adds what the vibration key needs: a connected joystick, a backend that records each rumble call
// and a live VibrationManager to act on the change.
class BoolToggleTest : public SettingsMenuTasksTest {
protected:
    BoolToggleTest() {
        nh::AudioSystem::Of(world()).SetBackend(std::make_unique<nh::NullAudioBackend>());
        nh::InputSystem::Of(world()).injected()->ConnectJoystick(0);
        Step();
        Make("rumble").AddComponent<VibrationManager>();
    }
    // Rumble calls pile up over the whole test, so tests compare this count with one taken before
    // the toggle instead of with zero.
    size_t pulses() { return nh::InputSystem::Of(world()).injected()->rumbleCalls.size(); }
    bool Toggle(BoolToggle& task, std::string key) {
        task.SaveKey = key;
        Run(task);
        // Returns what was stored, not what the task believes. A key that was never written also
        // reads as false here, so a false result alone doesn't prove a write.
        return config().Load<bool>(key, false);
    }
};

TEST_F(BoolToggleTest, AMissingVibrationTurnsRumbleOffWithoutAPulse) {
    const size_t before = pulses();
    BoolToggle toggle;
    EXPECT_FALSE(Toggle(toggle, "Vibration"));
    // Needed beside the check above, since a missing key would have given the same false. Missing
    // vibration counts as on, so the first press turns it off.
    EXPECT_TRUE(config().KeyExists("Vibration"));
    EXPECT_TRUE(toggle.isVibration);
    EXPECT_FALSE(VibrationManager::VibrationEnabled);
    EXPECT_EQ(pulses(), before);
}

TEST_F(BoolToggleTest, AStoredFalseVibrationTurnsOnWithATestPulse) {
    config().Save<bool>("Vibration", false);
    const size_t before = pulses();
    BoolToggle toggle;
    EXPECT_TRUE(Toggle(toggle, "Vibration"));
    EXPECT_TRUE(VibrationManager::VibrationEnabled);
    // Asserted rather than expected, because back() on an empty list in the next line would be
    // undefined.
    ASSERT_GT(pulses(), before);
    EXPECT_FLOAT_EQ(nh::InputSystem::Of(world()).injected()->rumbleCalls.back().levels[0], 0.6f);
    // The pulse lasts 0.2 s, so after 0.3 s the latest recorded call must be the one that sets the
    // motor back to zero.
    StepSeconds(0.3f);
    EXPECT_FLOAT_EQ(nh::InputSystem::Of(world()).injected()->rumbleCalls.back().levels[0], 0.0f) << "0.2 s";
}

TEST_F(BoolToggleTest, AMissingKeyTakesTheOppositeOfWhatTheGameReadsForIt) {
    struct Case {
        const char* key;
        bool first;
    } cases[] = {{"textAbove", true},  {"MotionBlur", false}, {"invertY", true},    {"headBob", false},
                 {"smoothLook", true}, {"vSync", false},      {"fullScreen", false}};
    for (const Case& c : cases) {
        config().Clear();
        BoolToggle toggle;
        EXPECT_EQ(Toggle(toggle, c.key), c.first) << c.key << ": the first press changes what the menu shows";
        EXPECT_EQ(Toggle(toggle, c.key), !c.first) << c.key;
    }
    // A key the game has no default for flips the task's own value, which starts true.
    BoolToggle custom;
    EXPECT_FALSE(Toggle(custom, "someFlag"));
    EXPECT_TRUE(Toggle(custom, "someFlag")) << "now stored, so the stored value flips";
}

// Every label of the page, created and handed to the task.
class UpdateUiSettingsTest : public SettingsMenuTasksTest {
protected:
    UpdateUiSettingsTest() {
        // Walks the pointers to members, so one loop creates a text for each label, hands it to
        // the task and files it under its short name for the checks.
        for (auto& [param, name] : Labels()) {
            task.*param = nh::Ref<nh::Text>(&MakeText(name));
            texts[name] = (task.*param).value().Get();
        }
        // A stored format is an index into these lists. Both have two entries, so 0 and 1 are
        // valid: CRT 1 shows CURVED TUBE and video 1 shows PIXELS.
        task.crtGUIDs = nh::Value::List{nh::Value(std::string(CrtOff)), nh::Value(std::string(CrtOn))};
        task.videoGUIDs = nh::Value::List{nh::Value(std::string(CrtOff)), nh::Value(std::string(VideoPixels))};
    }
    using Label = nh::Param<nh::Ref<nh::Text>> UpdateUiSettings::*;
    // The names are this test's own handles and not save keys: "look" stands for the label of
    // lookSensitivity, for instance. A new label needs a row here and one in the defaults table
    // below.
    static std::vector<std::pair<Label, std::string>> Labels() {
        using U = UpdateUiSettings;
        return {{&U::controlTypeText, "controlType"},
                {&U::qualityText, "quality"},
                {&U::VibrationText, "vibration"},
                {&U::ResolutionText, "resolution"},
                {&U::FullScreenText, "fullScreen"},
                {&U::VsyncText, "vsync"},
                {&U::FrameLimit, "frameLimit"},
                {&U::fovText, "fov"},
                {&U::gammaText, "gamma"},
                {&U::textureStretching, "stretching"},
                {&U::motionBlurText, "motionBlur"},
                {&U::stealthMetersText, "stealth"},
                {&U::CRTText, "crt"},
                {&U::TextAboveText, "textAbove"},
                {&U::VideoText, "video"},
                {&U::InvertY, "invert"},
                {&U::SensitivityLookText, "look"},
                {&U::SmoothLook, "smooth"},
                {&U::HeadBob, "headBob"},
                {&U::CrouchToggle, "crouch"},
                {&U::MasterVolume, "master"},
                {&U::FxVolume, "fx"},
                {&U::MusicVolume, "music"},
                {&U::JumpscareVolume, "jumpscare"},
                {&U::CompressionVolume, "compression"},
                {&U::HighPitchToggle, "highPitch"}};
    }
    // Uses at(), so a misspelt label name throws instead of quietly adding a null entry and
    // dereferencing it.
    std::string operator[](const std::string& name) { return texts.at(name)->text; }

    static constexpr std::string_view CrtOff = "c0588c01-3f74-57ad-b7db-3015cc624e07";
    static constexpr std::string_view CrtOn = "fc3798da-ef23-572b-a288-935e5509fef5";
    static constexpr std::string_view VideoPixels = "17359742-9c54-5c80-a2c8-b06ed00b4023";
    UpdateUiSettings task;
    std::map<std::string, nh::Text*> texts;
};

TEST_F(UpdateUiSettingsTest, AnEmptyFileShowsEveryLabelWithTheReadersDefaults) {
    // The sync and frame limit labels show the engine's state, not the file's. These settings are
    // global and other tests change them, so they are fixed here first.
    nh::QualitySettings::SetVSyncCount(1);
    nh::Application::SetTargetFrameRate(-1);
    Run(task);
    const std::pair<const char*, const char*> expected[] = {
        {"controlType", "TOUCH LAYOUT STANDARD"},
        {"quality", "QUALITY: HIGH"},
        {"vibration", "VIBRATION: On"},
        {"resolution", "1280x720"},
        {"fullScreen", "Display: Full screen"},
        {"vsync", "Vertical sync: On"},
        {"frameLimit", "Frame limit: Off"},
        {"fov", "70"},
        {"gamma", "1"},
        {"stretching", "Texture stretching: Off"},
        {"motionBlur", "Motion blur: On"},
        {"stealth", "Stealth meters: On"},
        {"crt", "CRT filter: NONE"},
        {"textAbove", "Text above: Off"},
        {"video", "Video filter: NONE"},
        {"invert", "Vertical look: Normal"},
        {"look", "2"},
        {"smooth", "Smooth look: Off"},
        {"headBob", "Head bob: On"},
        {"crouch", "Crouch: Toggle"},
        {"master", "80"},
        {"fx", "80"},
        {"music", "80"},
        {"jumpscare", "80"},
        {"compression", "80"},
        {"highPitch", "High pitch: On"},
    };
    // No key is stored, so each text shows a reader's default: quality reads as 3, HIGH, and the
    // volumes show 80, which is what -16 dB converts to.
    for (const auto& [label, text] : expected) EXPECT_EQ((*this)[label], text) << label;
    EXPECT_TRUE(log.Contains("LOAD QUALITY: 3"));
}

TEST_F(UpdateUiSettingsTest, StoredValuesShowInTheirFormats) {
    config().Save<bool>("TouchControlType", true);
    config().Save<int>("quality", 1);
    config().Save<int>("resolution", 9);
    config().Save<bool>("fullScreen", false);
    config().Save<float>("fovCam", 84);
    // Shown as ".5", without a leading zero, while the whole default shows as plain "1". The look
    // sensitivity below is rounded to two decimals, 3.456 to 3.46.
    config().Save<float>("gamma", 0.5f);
    config().Save<float>("lookSensitivity", 3.456f);
    config().Save<int>("crtFormat", 1);
    config().Save<int>("videoFormat", 7); // past the list: the first option
    config().Save<bool>("invertY", true);
    config().Save<bool>("crouchToggle", false);
    config().Save<float>("masterAudio", -80);
    config().Save<float>("musicAudio", 0);
    Run(task);
    EXPECT_EQ((*this)["controlType"], "TOUCH LAYOUT TAPE DECK");
    // Writing the labels also has an effect beyond text: it copies the stored touch layout into
    // the global flag.
    EXPECT_TRUE(MobileController::VHSMode) << "the label step takes the stored layout";
    EXPECT_EQ((*this)["quality"], "QUALITY: LOW");
    EXPECT_EQ((*this)["resolution"], "1920x1080");
    EXPECT_EQ((*this)["fullScreen"], "Display: Windowed");
    EXPECT_EQ((*this)["fov"], "84");
    EXPECT_EQ((*this)["gamma"], ".5");
    EXPECT_EQ((*this)["look"], "3.46");
    EXPECT_EQ((*this)["crt"], "CRT filter: CURVED TUBE");
    EXPECT_EQ((*this)["video"], "Video filter: NONE");
    EXPECT_EQ((*this)["invert"], "Vertical look: Inverted");
    EXPECT_EQ((*this)["crouch"], "Crouch: Hold");
    EXPECT_EQ((*this)["master"], "0");
    EXPECT_EQ((*this)["music"], "100");
    EXPECT_TRUE(log.Contains("key 'videoFormat' holds 7, outside 0..1"));
}

TEST_F(UpdateUiSettingsTest, SyncAndFrameLimitShowWhatTheEngineRunsAt) {
    // Only a count of exactly 1 reads as On; 2 shows Off. For frame rates, both -1 and 0 mean no
    // limit.
    const std::pair<int, const char*> syncs[] = {{0, "Off"}, {1, "On"}, {2, "Off"}};
    for (const auto& [count, word] : syncs) {
        nh::QualitySettings::SetVSyncCount(count);
        // Called directly, without a tick, because the label step reads the engine again on each
        // call.
        task.WriteLabels();
        EXPECT_EQ((*this)["vsync"], std::string("Vertical sync: ") + word) << count;
    }
    const std::pair<int, const char*> rates[] = {{-1, "Off"}, {0, "Off"}, {30, "30"}, {144, "144"}};
    for (const auto& [rate, shown] : rates) {
        nh::Application::SetTargetFrameRate(rate);
        task.WriteLabels();
        EXPECT_EQ((*this)["frameLimit"], std::string("Frame limit: ") + shown) << rate;
    }
}

TEST_F(UpdateUiSettingsTest, ALanguageChangeRewritesTheLabelsUntilTheTaskIsGone) {
    config().Save<int>("videoFormat", 1);
    Run(task);
    EXPECT_EQ((*this)["quality"], "QUALITY: HIGH");
    SetLanguage(1);
    // The task subscribed when it ran, so raising the message rewrites its labels with no further
    // tick.
    Message::UpdateTranslations.Raise();
    EXPECT_EQ((*this)["quality"], "CALIDAD: ALTA") << "no button pressed";
    EXPECT_EQ((*this)["motionBlur"], "Desenfoque de movimiento: Activado");
    EXPECT_EQ((*this)["crt"], "Filtro CRT: NINGUNO");
    EXPECT_EQ((*this)["video"], "Filtro de vídeo: PÍXELES") << "upper case beyond ASCII";

    // A label destroyed with its page is skipped.
    world().Destroy(texts["motionBlur"]->gameObject());
    // Lets the destruction take effect before the next message. The texts map still holds the raw
    // pointer, so "motionBlur" must not be read from here on.
    Step();
    SetLanguage(0);
    Message::UpdateTranslations.Raise();
    EXPECT_EQ((*this)["quality"], "QUALITY: HIGH");

    // Counted while the first task is still subscribed, so the checks measure only what the second
    // one adds and, at the end of its scope, takes away.
    const size_t handlers = Message::UpdateTranslations.handlerCount();
    {
        UpdateUiSettings second;
        Run(second);
        EXPECT_EQ(Message::UpdateTranslations.handlerCount(), handlers + 1);
    }
    EXPECT_EQ(Message::UpdateTranslations.handlerCount(), handlers) << "a task that is gone hears nothing";
}

TEST_F(SettingsMenuTasksTest, AFilterOptionIsTheOnlyOneActiveAndIsNamedAndStored) {
    std::vector<nh::GameObject*> options;
    nh::Value::List objects, guids;
    // Position links the two lists: entry 0 names option 0 and entry 1 names option 1, so they
    // must stay in the same order.
    const char* const names[] = {"c0588c01-3f74-57ad-b7db-3015cc624e07", "17359742-9c54-5c80-a2c8-b06ed00b4023"};
    for (int i = 0; i < 2; ++i) {
        options.push_back(&Make("option" + std::to_string(i)));
        objects.push_back(nh::Value(nh::Ref<nh::GameObject>(options.back())));
        guids.push_back(nh::Value(std::string(names[i])));
    }
    nh::Text& ui = MakeText("ui");
    nh::Text& menuLabel = MakeText("menu");
    VideoFormatToggle toggle;
    toggle.VideoFormats = objects;
    toggle.guids = guids;
    toggle.SaveKey = std::string("videoFormat");
    toggle.isVideo = true;
    toggle.uiText = nh::Ref<nh::Text>(&ui);
    toggle.menuText = nh::Ref<nh::Text>(&menuLabel);

    Run(toggle);
    // Nothing was stored, which counts as option 0, so the first press moves to 1. The option
    // objects, both labels and the file must all agree on it.
    EXPECT_EQ(config().Load<int>("videoFormat", -1), 1);
    EXPECT_FALSE(options[0]->activeSelf());
    EXPECT_TRUE(options[1]->activeSelf());
    EXPECT_EQ(ui.text, "PIXELS");
    EXPECT_EQ(menuLabel.text, "Video filter: PIXELS");
    EXPECT_TRUE(log.Contains("VideoFormatToggle"));

    Run(toggle);
    EXPECT_EQ(config().Load<int>("videoFormat", -1), 0) << "past the last option comes the first";
    EXPECT_TRUE(options[0]->activeSelf());
    EXPECT_FALSE(options[1]->activeSelf());

    // Re-applying keeps the stored option; one stored past the list (a hand-edited file) reads as the first.
    toggle.Toggle = false;
    // This flag only changes the wording in front of the option's name in the menu label; the
    // options and the key stay the same.
    toggle.isVideo = false;
    config().Save<int>("videoFormat", 1);
    Run(toggle);
    EXPECT_EQ(config().Load<int>("videoFormat", -1), 1);
    EXPECT_EQ(menuLabel.text, "CRT filter: PIXELS");
    config().Save<int>("videoFormat", 12);
    Run(toggle);
    EXPECT_EQ(config().Load<int>("videoFormat", -1), 0);
    EXPECT_TRUE(options[0]->activeSelf());
}

TEST_F(SettingsMenuTasksTest, TheTouchLayoutFlipsWithoutAnOverlayAndIsStored) {
    ControlTypeToggle toggle;
    Run(toggle);
    EXPECT_TRUE(MobileController::VHSMode);
    // The fallback is the opposite of the expected value, here and after the second run, so a key
    // that was never stored would fail the check.
    EXPECT_TRUE(config().Load<bool>("TouchControlType", false));
    Run(toggle);
    EXPECT_FALSE(MobileController::VHSMode);
    EXPECT_FALSE(config().Load<bool>("TouchControlType", true));
}

// The flag may sit in the config or in the achievement file, and either one is enough to make the
// button pressable.
TEST_F(SettingsMenuTasksTest, TheNewGameButtonOpensWithItsUnlockFlagFromEitherFile) {
    constexpr std::string_view unlockedGuid = "b1d0a3b8-4a1e-5f0e-9c59-2c6a3f0b6a55"; // no such entry
    struct Case {
        bool inConfig, inProgress, pressable;
    } cases[] = {{false, false, false}, {true, false, true}, {false, true, true}};
    for (const Case& c : cases) {
        config().Clear();
        // Both files are emptied for each case; a flag left in either one by the case before would
        // unlock the button.
        SaveFile::GetAchievementFile().Clear();
        if (c.inConfig) config().Save<bool>("hardUnlocked", true);
        if (c.inProgress) SaveFile::GetAchievementFile().Save<bool>("hardUnlocked", true);
        nh::Button& button = Make("newGame").AddComponent<nh::Button>();
        nh::Text& text = MakeText("newGameText");
        UpdateNewGameSelection task;
        task.NewGameButton = nh::Ref<nh::Button>(&button);
        task.NewGameText = nh::Ref<nh::Text>(&text);
        task.SaveKeyCheck = std::string("hardUnlocked");
        task.LockedString = std::string("Locked");
        task.UnlockedString = std::string("Unlocked");
        // The two GUIDs test both paths of the text lookup. This one has an entry, so the locked
        // button shows "Low" and not "Locked"; the other has none, so the plain "Unlocked" is
        // used.
        task.LockedStringGUID = std::string(SettingsLabels::QualityLow);
        task.UnlockedStringGUID = std::string(unlockedGuid);
        Run(task);
        EXPECT_EQ(button.interactable, c.pressable) << c.inConfig << c.inProgress;
        EXPECT_EQ(text.text, c.pressable ? "Unlocked" : "Low") << "the localized text, else the plain one";
    }
}

// Counts the calls as well as keeping the object, so an announcement made twice would be noticed.
struct DefaultHeard {
    nh::GameObject* selected = nullptr;
    int calls = 0;
    void On(nh::GameObject* object) {
        selected = object;
        ++calls;
    }
};

TEST_F(SettingsMenuTasksTest, TheDefaultElementIsAnnouncedToWhoeverListens) {
    nh::GameObject& first = Make("FirstTab");
    GamepadSelectDefaultSet task;
    task.selectDefault = nh::Ref<nh::GameObject>(&first);
    Run(task); // nobody listens: nothing to do
    DefaultHeard heard;
    Message::Input::UiOnSelectDefault.Add(&heard, &DefaultHeard::On);
    Run(task);
    // The listener is a local object that the message refers to by address, so it has to be
    // removed before the test ends.
    Message::Input::UiOnSelectDefault.Remove(&heard, &DefaultHeard::On);
    EXPECT_EQ(heard.calls, 1);
    EXPECT_EQ(heard.selected, &first);
}

TEST_F(SettingsMenuTasksTest, AScreenModeChangedInTheMenuIsAskedOfTheDisplayOnce) {
    config().Save<int>("resolution", 5);
    config().Save<bool>("fullScreen", false);
    UpdatePlayerSettings apply;
    Run(apply);
    nh::ScreenSettings& screen = nh::ScreenSettings::Of(world());
    // A marker size that differs from the stored one. If the second run asked for a mode although
    // no setting had changed, 800x600 would be overwritten.
    screen.current = {800, 600, 0};
    Run(apply);
    EXPECT_EQ(screen.current, (nh::Resolution{800, 600, 0})) << "the start-up mode is the platform's";

    // Steps the stored resolution from 5 to 6, which is 1440x1080. The display only changes once
    // the apply task runs and sees the difference.
    ResolutionToggle next;
    Run(next);
    Run(apply);
    EXPECT_EQ(screen.current.width, 1440);
    EXPECT_EQ(screen.current.height, 1080);
    EXPECT_FALSE(screen.fullScreen);
    BoolToggle fullScreen;
    fullScreen.SaveKey = std::string("fullScreen");
    // Flips the stored false to true, so this time the apply task has a changed screen mode to
    // pass on.
    Run(fullScreen);
    Run(apply);
    EXPECT_TRUE(screen.fullScreen);
}

} // namespace
