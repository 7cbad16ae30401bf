/*
 * Runs the settings tasks against a real file in a temporary folder and checks what reaches the
 * disk, the in-memory config and the objects the settings drive. SettingsTest gives a test its own
 * data folder and clears the shared save state before and after it. ApplySettingsTest adds a
 * mixer, sliders, cameras, option lists and a HUD, and binds them to one UpdatePlayerSettings
 * instance. A test usually seeds keys through config(), ticks a task once with Run, then reads the
 * results back. The order load, defaults, save matters, because defaults stay in memory until the
 * save step writes them.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/effects/Gamma.h"
#include "core/haptics/VibrationManager.h"
#include "core/input/MobileController.h"
#include "core/platform/PlatformSceneController.h"
#include "core/save/SaveFile.h"
#include "core/tables/SaveKeys.h"
#include "engine/audio/AudioMixer.h"
#include "engine/input/InputPlayer.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraFilter.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/store/DataFolder.h"
#include "engine/store/KeyValueFile.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Slider.h"
#include "flow/hud/MetersStealth.h"
#include "flow/settings/ConfigDefaults.h"
#include "flow/settings/SettingsTasks.h"
#include "flow/settings/UpdatePlayerSettings.h"
#include "tests/support/WorldFixture.h"

namespace {

namespace fs = std::filesystem;
using namespace GraphTasks;

// A real, empty data folder per test.
class SettingsTest : public nh::test::WorldFixture {
protected:
    SettingsTest() {
        // Process id plus test name keeps test processes that run side by side out of each other's
        // folders. Leftovers from an earlier process with the same id are removed before the
        // folder is created, so no old Config can be found.
        folder = fs::temp_directory_path() / ("nh-settings-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        nh::DataFolder::Set(folder.string());
        // Dropping the shared save state here keeps keys of the previous test out of this one. The
        // data folder is already switched at this point.
        SaveFile::Reset();
    }
    ~SettingsTest() override {
        // The save state is dropped while its folder still exists and is still selected; the
        // directory itself goes last.
        SaveFile::Reset();
        nh::DataFolder::Reset();
        fs::remove_all(folder);
    }
    nh::KeyValueFile& config() { return SaveFile::GetConfig(); }
    // Ticks the task exactly once, with no graph or context around it. This works because the
    // settings tasks finish within their first tick; the status is handed back for tests that
    // assert it.
    template <class T>
    static nh::Status Run(T& task) {
        return task.Tick();
    }

    fs::path folder;
};

// Follows a first start step by step. Loading succeeds although there is no file, the defaults
// fill memory without creating one, and the save step makes Config appear.
TEST_F(SettingsTest, FreshInstallWritesEveryFreshValueAndSyncsIt) {
    LoadSettings load;
    ConfigFileExists exists;
    EXPECT_EQ(Run(load), nh::Status::Success);
    EXPECT_FALSE(exists.Check()) << "no Config on a fresh installation";
    DefaultSettings defaults;
    SaveConfigSettings save;
    EXPECT_EQ(Run(defaults), nh::Status::Success);
    EXPECT_FALSE(exists.Check()) << "DefaultSettings writes memory only";
    EXPECT_EQ(Run(save), nh::Status::Success);
    EXPECT_TRUE(exists.Check());
    EXPECT_TRUE(log.Contains("Default Resolution is: 5"));

    // A separate instance from config(), so what it returns has to come from the saved file and
    // not from the values DefaultSettings left in memory.
    const nh::KeyValueFile disk(nh::FileSettings{.name = "Config"});
    struct IntKey {
        std::string_view key;
        int value;
    } ints[] = {{"resolution", 5}, {"frameLimit", 0}, {"crtFormat", 0}, {"videoFormat", 0}};
    // The fallback -99 is not an expected value, so a missing key fails the comparison instead of
    // passing by accident.
    for (const IntKey& k : ints) EXPECT_EQ(disk.Load<int>(k.key, -99), k.value) << k.key;
    struct BoolKey {
        std::string_view key;
        bool value;
    } bools[] = {{"fullScreen", true},    {"vSync", false},      {"MotionBlur", true}, {"TextureStretching", false},
                 {"StealthMeters", true}, {"Vibration", true},   {"invertY", false},   {"smoothLook", false},
                 {"headBob", true},       {"crouchToggle", true}};
    for (const BoolKey& k : bools) {
        EXPECT_TRUE(disk.KeyExists(k.key)) << k.key;
        // The fallback is the opposite of the expected value. A key that is absent or cannot be
        // read as bool therefore fails, where a fixed fallback would let half of the table pass
        // unnoticed.
        EXPECT_EQ(disk.Load<bool>(k.key, !k.value), k.value) << k.key;
    }
    struct FloatKey {
        std::string_view key;
        float value;
    } floats[] = {{"gamma", 2},   {"fovCam", 70},    {"lookSensitivity", 2}, {"masterAudio", -16},
                  {"fxAudio", 0}, {"musicAudio", 0}, {"jumpscareAudio", 0},  {"compressionAudio", -80}};
    for (const FloatKey& k : floats) EXPECT_FLOAT_EQ(disk.Load<float>(k.key, -99), k.value) << k.key;
    // These keys stay absent on a fresh installation. Code that loads them must bring its own
    // default, and adding one to DefaultSettings breaks this check.
    for (std::string_view unwritten : {"highPitchAudio", "quality", "TouchControlType", "textAbove", "CurrentLanguage"})
        EXPECT_FALSE(disk.KeyExists(unwritten)) << unwritten << ": the readers' defaults apply";
}

// Two defaults exist for the same key: DefaultSettings writes 5 on a console, while the apply task
// falls back to 2 when the key is missing.
TEST_F(SettingsTest, ConsoleFlagGivesAFreshSensitivityOfFiveWhileReadersStillDefaultToTwo) {
    PlatformSceneController::isConsole = true;
    DefaultSettings defaults;
    Run(defaults);
    EXPECT_FLOAT_EQ(config().Load<float>("lookSensitivity", 0), 5);
    // With the key gone, the apply task has to use its own default. No slider is bound here, yet
    // the key is back afterwards: the load below passes 0 as fallback and still gets 2.
    config().DeleteKey("lookSensitivity");
    UpdatePlayerSettings apply;
    Run(apply);
    EXPECT_FLOAT_EQ(config().Load<float>("lookSensitivity", 0), 2);
}

// LoadSettings::Loaded is static, so a second instance sees that loading has already happened.
TEST_F(SettingsTest, LoadSettingsRunsOncePerRun) {
    LoadSettings first;
    Run(first);
    EXPECT_TRUE(LoadSettings::Loaded);
    // Changed in config() without running SaveConfigSettings. Reading the file again would lose
    // the 2, and the check below would get its fallback 0.
    config().Save<int>("quality", 2);
    LoadSettings second;
    EXPECT_EQ(Run(second), nh::Status::Success);
    EXPECT_EQ(config().Load<int>("quality", 0), 2) << "a second run does not re-read the file";
}

TEST_F(SettingsTest, DamagedConfigIsKeptAsideAndTheFreshValuesAreWrittenAnew) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // LoadSettings opens the file. The escape \x01 ends at the space, which is not a hex digit.
    std::ofstream(folder / "Config", std::ios::binary) << "NHKVSTOR\x01 truncated";
    LoadSettings load;
    Run(load);
    EXPECT_TRUE(fs::exists(folder / "Config.bak")) << "the damaged file is kept, not overwritten";
    EXPECT_TRUE(log.Contains(nh::LogLevel::Error, "Key-value file 'Config'"));
    ConfigFileExists exists;
    // A damaged file counts as no Config at all, so the fresh installation path of defaults and
    // save runs next.
    EXPECT_FALSE(exists.Check());
    DefaultSettings defaults;
    SaveConfigSettings save;
    Run(defaults);
    Run(save);
    // Saving the new Config must leave the copy of the damaged one in place.
    EXPECT_TRUE(fs::exists(folder / "Config.bak"));
    EXPECT_TRUE(exists.Check());
}

// Two kinds of bad value are covered: a key stored under another type, and an int outside its
// list. Both are reported by key name and read as the default, and the stored value is not
// corrected.
TEST_F(SettingsTest, KeysOfTheWrongTypeOrOutOfRangeAreNamedAndReadAsTheDefault) {
    config().Save<std::string>("vSync", "yes");
    config().Save<float>("quality", 2.5f);
    config().Save<int>("frameLimit", 99);
    config().Save<int>("resolution", -3);
    LoadSettings load;
    Run(load);
    // Checked before the apply task runs, so these warnings come from the load step and do not
    // depend on a setting being applied.
    EXPECT_TRUE(log.Contains(nh::LogLevel::Warning, "'Config': key 'vSync' holds string, not bool"));
    EXPECT_TRUE(log.Contains(nh::LogLevel::Warning, "'Config': key 'quality' holds float, not int"));
    EXPECT_TRUE(log.Contains(nh::LogLevel::Warning, "'Config': key 'frameLimit' holds 99, outside 0..6; using 3"));
    EXPECT_TRUE(log.Contains(nh::LogLevel::Warning, "'Config': key 'resolution' holds -3, outside 0..17; using 5"));

    UpdatePlayerSettings apply;
    EXPECT_EQ(Run(apply), nh::Status::Success) << "an index past its list does not stop the other settings";
    // The stored flag works in reverse: true gives a sync count of 0 and false gives 1. A count of
    // 0 therefore shows that the string was replaced by the default true.
    EXPECT_EQ(nh::QualitySettings::vSyncCount(), 0) << "vSync read as its default, true";
    EXPECT_EQ(nh::Application::targetFrameRate(), 60) << "frameLimit read as its default index 3";
    EXPECT_EQ(config().Load<int>("frameLimit", 0), 99) << "the stored value is left as it is";
}

// Performance mode wins and gives 2 and 30 whatever is stored. Otherwise the vSync key picks the
// sync count and frameLimit is an index into a list of rates: 0 gives -1, 1 gives 20, 2 gives 30,
// 4 gives 120, 5 gives 144 and 6 gives 240. A missing index gives 60, the rate of index 3.
TEST_F(SettingsTest, FramePacingFollowsPerformanceModeThenVSyncAndFrameLimit) {
    struct Case {
        const char* name;
        bool performance;
        int vSync; // -1: missing
        int frameLimit;
        int syncCount, frameRate;
    } cases[] = {
        {"performance mode whatever the keys", true, 0, 6, 2, 30},
        {"fresh keys", false, 0, 0, 1, -1},
        {"missing keys", false, -1, -1, 0, 60},
        {"vSync true is no sync", false, 1, 1, 0, 20},
        {"index 2", false, 0, 2, 1, 30},
        {"index 4", false, 0, 4, 1, 120},
        {"index 5", false, 0, 5, 1, 144},
        {"index 6", false, 0, 6, 1, 240},
    };
    for (const Case& c : cases) {
        // Keys from the previous row would otherwise remain, and a row marked -1 would not see a
        // missing key.
        config().Clear();
        // Assigned in each row, also when false, because the flag is static and the first row
        // leaves it true.
        PlatformSceneController::PerformanceMode = c.performance;
        if (c.vSync >= 0) config().Save<bool>("vSync", c.vSync == 1);
        if (c.frameLimit >= 0) config().Save<int>("frameLimit", c.frameLimit);
        UpdatePlayerSettings apply;
        Run(apply);
        EXPECT_EQ(nh::QualitySettings::vSyncCount(), c.syncCount) << c.name;
        EXPECT_EQ(nh::Application::targetFrameRate(), c.frameRate) << c.name;
    }
}

// A scene with a target for each group of settings the task applies. The same task instance is
// ticked repeatedly within a test, so state it keeps between ticks, such as filled sliders and the
// stretch counter, is part of what is tested.
class ApplySettingsTest : public SettingsTest {
protected:
    ApplySettingsTest() {
        mixer = nh::AudioMixer::Create("Settings");
        // Each volume parameter gets a group of the same name, so a level can be read back by
        // parameter name. Compressor is a plain value with no group behind it.
        for (const char* p : {"VolumeVhsMaster", "VolumeMaster", "VolumeFoley", "VolumeUnderwater", "VolumeRadio",
                              "VolumeMusic", "VolumeJumpscare", "HighPitch"})
            mixer->ExposeVolume(p, mixer->AddGroup(p));
        mixer->ExposeValue("Compressor", 0);
        nh::GameObject& panel = Make("Panel");
        // Loops over the addresses of the pointer members, so the assignment fills the fields
        // themselves. The range of -100 to 200 is wide enough for both decibels and degrees used
        // in the tests, for example -40 for compression and 85 for the field of view.
        for (auto* slider : {&fov, &look, &gammaSlider, &master, &fx, &music, &scare, &compression}) {
            *slider = &Make("Slider", &panel.transform()).AddComponent<nh::Slider>();
            (*slider)->minValue = -100;
            (*slider)->maxValue = 200;
        }
        apply.fovSlider.SetLiteral(nh::Ref(fov));
        apply.lookSensitivtySlider.SetLiteral(nh::Ref(look));
        apply.gammaSlider.SetLiteral(nh::Ref(gammaSlider));
        apply.masterAudio.SetLiteral(nh::Ref(master));
        apply.fxAudio.SetLiteral(nh::Ref(fx));
        apply.musicAudio.SetLiteral(nh::Ref(music));
        apply.jumpscareAudio.SetLiteral(nh::Ref(scare));
        apply.compressionAudio.SetLiteral(nh::Ref(compression));
        apply.audioMixer.SetLiteral(mixer);
        nh::GameObject& camera = Make("Camera");
        // The main camera is not bound to the task; it is found through this tag. Taking the tag
        // away is how a test gets a scene without a main camera.
        camera.SetTag("MainCamera");
        mainCamera = &camera.AddComponent<nh::Camera>();
        gamma = &camera.AddComponent<Gamma>();
        blur = &camera.AddComponent<nh::MotionBlurFilter>();
        apply.gamma.SetLiteral(nh::Ref(gamma));
        apply.motionblur.SetLiteral(nh::Ref(blur));
        uiCamera = &Make("UiCamera").AddComponent<nh::Camera>();
        languageCamera = &Make("LanguageCamera").AddComponent<nh::Camera>();
        apply.uiCamera.SetLiteral(nh::Ref(uiCamera));
        apply.languageCamera.SetLiteral(nh::Ref(languageCamera));
        nh::Value::List crt, video;
        // The list sizes set the valid indexes: 0..1 for crtFormat and 0..4 for videoFormat.
        for (int i = 0; i < 2; ++i) crt.push_back(nh::Ref<nh::GameObject>(&Make("Crt" + std::to_string(i))));
        for (int i = 0; i < 5; ++i) video.push_back(nh::Ref<nh::GameObject>(&Make("Video" + std::to_string(i))));
        apply.CRTOptions.SetLiteral(crt);
        apply.VideoOptions.SetLiteral(video);
        // Kept so that Active can look at the same objects the task switches on and off.
        crtOptions = crt;
        videoOptions = video;
        nh::GameObject& hud = Make("Hud");
        meters = &hud.AddComponent<Global::Ui::MetersStealth>();
        hudGroup = &hud.AddComponent<nh::CanvasGroup>();
        // The task knows just the toggle. Its effect is seen at the end of the chain, from toggle
        // to meters to the alpha of this group.
        meters->canvasGroup = hudGroup;
        toggle = &hud.AddComponent<Global::Ui::StealthMetersToggle>();
        toggle->meters = meters;
        apply.stealth.SetLiteral(nh::Ref(toggle));
    }
    // Reads a mixer parameter back. An unknown name fails the test with that name, and 999 is
    // returned, which matches no expected level. EXPECT is required here, since ASSERT cannot be
    // used in a function that returns a value.
    float Mixer(const char* parameter) const {
        float value = 999;
        EXPECT_TRUE(mixer->GetFloat(parameter, value)) << parameter;
        return value;
    }
    // The element at i must exist and hold a GameObject reference, as those of the fixture's two
    // lists do.
    static bool Active(const nh::Value::List& list, size_t i) {
        return list[i].As<nh::Ref<nh::GameObject>>()->Get()->activeSelf();
    }

    std::shared_ptr<nh::AudioMixer> mixer;
    nh::Slider *fov, *look, *gammaSlider, *master, *fx, *music, *scare, *compression;
    nh::Camera *mainCamera, *uiCamera, *languageCamera;
    Gamma* gamma;
    nh::MotionBlurFilter* blur;
    nh::Value::List crtOptions, videoOptions;
    Global::Ui::MetersStealth* meters;
    nh::CanvasGroup* hudGroup;
    Global::Ui::StealthMetersToggle* toggle;
    // Its first tick fills the bound sliders from the config; later ticks take the slider values
    // and store them. A test that moves a slider has to tick once beforehand.
    UpdatePlayerSettings apply;
};

// The readers' defaults are not the same as the values a fresh installation writes. Gamma is 1
// here but 2 there, and compression is 0 here but -80 there.
TEST_F(ApplySettingsTest, MissingKeysApplyEachReadersDefault) {
    ASSERT_EQ(Run(apply), nh::Status::Success);
    EXPECT_EQ(nh::RenderSystem::Of(world()).qualityLevel(), 3);
    EXPECT_FLOAT_EQ(mainCamera->fieldOfView, 70);
    EXPECT_FLOAT_EQ(gamma->gamma, 1);
    EXPECT_TRUE(blur->enabled());
    EXPECT_FLOAT_EQ(hudGroup->alpha, 1);
    EXPECT_TRUE(toggle->GetToggled());
    EXPECT_FLOAT_EQ(uiCamera->depth, 3);
    EXPECT_FLOAT_EQ(languageCamera->depth, 5);
    EXPECT_TRUE(Active(crtOptions, 0));
    EXPECT_FALSE(Active(crtOptions, 1));
    EXPECT_TRUE(Active(videoOptions, 0));
    EXPECT_TRUE(VibrationManager::VibrationEnabled);
    EXPECT_FALSE(MobileController::VHSMode);
    struct Level {
        const char* parameter;
        float db;
    } levels[] = {{"VolumeVhsMaster", -16}, {"VolumeMaster", -16}, {"VolumeFoley", 0},
                  {"VolumeUnderwater", 0},  {"VolumeRadio", 0},    {"VolumeMusic", 0},
                  {"VolumeJumpscare", 0},   {"Compressor", 0},     {"HighPitch", 0}};
    for (const Level& l : levels) EXPECT_FLOAT_EQ(Mixer(l.parameter), l.db) << l.parameter;
    // The sliders were filled from the file's defaults and written back.
    EXPECT_FLOAT_EQ(config().Load<float>("masterAudio", 0), -16);
    // The fallback 1 differs from the expected 0, so this also proves that the key was written.
    EXPECT_FLOAT_EQ(config().Load<float>("compressionAudio", 1), 0);
    EXPECT_FLOAT_EQ(config().Load<float>("fovCam", 0), 70);
}

// Works in two rounds. The first tick carries file values into the sliders; then some sliders are
// moved, and the second tick must apply and store the moved values. Master is left alone, so its
// -30 has to survive both ticks.
TEST_F(ApplySettingsTest, EveryGroupFollowsItsKeysAndSliders) {
    nh::KeyValueFile& c = config();
    c.Save<int>("quality", 1);
    c.Save<bool>("TouchControlType", true);
    c.Save<bool>("MotionBlur", false);
    c.Save<bool>("StealthMeters", false);
    c.Save<int>("crtFormat", 1);
    c.Save<int>("videoFormat", 4);
    c.Save<bool>("invertY", true);
    c.Save<bool>("headBob", false);
    c.Save<bool>("smoothLook", true);
    c.Save<bool>("crouchToggle", false);
    c.Save<bool>("textAbove", true);
    c.Save<bool>("Vibration", false);
    c.Save<bool>("highPitchAudio", false);
    c.Save<float>("fovCam", 80);
    c.Save<float>("masterAudio", -30);
    ASSERT_EQ(Run(apply), nh::Status::Success); // the first run fills the sliders from the file
    EXPECT_FLOAT_EQ(fov->value, 80);
    EXPECT_FLOAT_EQ(master->value, -30);

    fx->SetValue(-6);
    music->SetValue(-12);
    scare->SetValue(-3);
    compression->SetValue(-40);
    gammaSlider->SetValue(1.5f);
    // Differs from the 80 in the file, so the second tick shows that the slider wins over the
    // stored key.
    fov->SetValue(85);
    ASSERT_EQ(Run(apply), nh::Status::Success);
    EXPECT_EQ(nh::RenderSystem::Of(world()).qualityLevel(), 1);
    EXPECT_TRUE(MobileController::VHSMode);
    EXPECT_FALSE(blur->enabled());
    EXPECT_FLOAT_EQ(hudGroup->alpha, 0);
    EXPECT_FALSE(Active(crtOptions, 0));
    EXPECT_TRUE(Active(crtOptions, 1));
    EXPECT_FALSE(Active(videoOptions, 0));
    EXPECT_TRUE(Active(videoOptions, 4));
    // Look inversion needs the shipped input maps: the house scenario checks it.
    EXPECT_FLOAT_EQ(uiCamera->depth, 7);
    // Both depths follow textAbove: 3 and 5 while the key is missing, 7 and 8 when it is true.
    EXPECT_FLOAT_EQ(languageCamera->depth, 8);
    EXPECT_FALSE(VibrationManager::VibrationEnabled);
    EXPECT_FLOAT_EQ(mainCamera->fieldOfView, 85);
    EXPECT_FLOAT_EQ(gamma->gamma, 1.5f);
    // One slider can feed several parameters: master sets two, and fx sets Foley, Underwater and
    // Radio. HighPitch has no slider; the highPitchAudio key at false puts it at -80.
    struct Level {
        const char* parameter;
        float db;
    } levels[] = {{"VolumeVhsMaster", -30}, {"VolumeMaster", -30}, {"VolumeFoley", -6},
                  {"VolumeUnderwater", -6}, {"VolumeRadio", -6},   {"VolumeMusic", -12},
                  {"VolumeJumpscare", -3},  {"Compressor", -40},   {"HighPitch", -80}};
    for (const Level& l : levels) EXPECT_FLOAT_EQ(Mixer(l.parameter), l.db) << l.parameter;
    struct Stored {
        const char* key;
        float value;
    } stored[] = {{"fovCam", 85},      {"gamma", 1.5f},        {"masterAudio", -30},     {"fxAudio", -6},
                  {"musicAudio", -12}, {"jumpscareAudio", -3}, {"compressionAudio", -40}};
    for (const Stored& s : stored) EXPECT_FLOAT_EQ(c.Load<float>(s.key, 999), s.value) << s.key;
}

TEST_F(ApplySettingsTest, FieldOfViewIsStoredWithoutAMainCamera) {
    mainCamera->gameObject().SetTag("Untagged");
    Run(apply);
    // Set after the first tick, because that tick fills the slider from the config and would
    // replace the 65.
    fov->SetValue(65);
    Run(apply);
    EXPECT_FLOAT_EQ(config().Load<float>("fovCam", 0), 65);
    EXPECT_FLOAT_EQ(mainCamera->fieldOfView, 60) << "no main camera: nothing turned";
}

// The fixture's minimum of -100 rises to 60 and the maximum of 120 drops to 90.
TEST_F(ApplySettingsTest, FieldOfViewSliderRangeNarrowsInPerformanceMode) {
    PlatformSceneController::PerformanceMode = true;
    fov->maxValue = 120;
    Run(apply);
    EXPECT_FLOAT_EQ(fov->minValue, 60);
    EXPECT_FLOAT_EQ(fov->maxValue, 90);
}

TEST_F(ApplySettingsTest, RetroMaterialsAreStretchedAndWalkedOnlyWhenTheValueChanges) {
    auto retro = std::make_shared<nh::Material>("Retro/Retro3D Lit");
    auto plain = std::make_shared<nh::Material>("Standard");
    // Both materials sit on one renderer, so the choice has to be made per material and not per
    // renderer.
    Make("Box").AddComponent<nh::MeshRenderer>().SetSharedMaterials({retro, plain});
    // Shorter than the material's shader name, Retro/Retro3D Lit, so the match does not need the
    // full name.
    apply.Ps1Shader.SetLiteral(std::string("Retro/Retro3D"));
    config().Save<bool>("TextureStretching", true);
    Run(apply);
    Run(apply);
    EXPECT_EQ(apply.stretchUpdates, 1) << "initialisation walks the renderers; an unchanged value does not";
    EXPECT_FLOAT_EQ(retro->GetFloat("_Stretch"), 1);
    EXPECT_FALSE(plain->HasProperty("_Stretch"));
    config().Save<bool>("TextureStretching", false);
    Run(apply);
    EXPECT_EQ(apply.stretchUpdates, 2);
    EXPECT_FLOAT_EQ(retro->GetFloat("_Stretch"), 0);
}

// Too large and negative indexes both end at option 0. The fallback is not the nearest valid
// index, so 9 does not become 4.
TEST_F(ApplySettingsTest, OptionIndexPastTheListFallsBackToTheFirstOption) {
    config().Save<int>("videoFormat", 9);
    config().Save<int>("crtFormat", -1);
    EXPECT_EQ(Run(apply), nh::Status::Success);
    EXPECT_TRUE(Active(videoOptions, 0));
    EXPECT_TRUE(Active(crtOptions, 0));
    EXPECT_TRUE(log.Contains(nh::LogLevel::Warning, "key 'videoFormat' holds 9, outside 0..4; using 0"));
}

} // namespace
