/*
 * Starts the house against different states of the settings file (none, every listed key changed,
 * damaged, wrongly typed) and checks what reaches the camera, the mixer, the controls and the
 * disk. The file is read while the house loads, so a test prepares it first and calls Enter
 * afterwards. Enter also finds the player, camera and mixer that the other helpers read. Where a
 * test looks at the disk, it opens a store of its own on the file.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "core/effects/CRT.h"
#include "core/effects/Gamma.h"
#include "core/effects/PixelNostalgia.h"
#include "core/effects/VHSPostProcessEffectModified.h"
#include "core/effects/cPrecision.h"
#include "core/haptics/VibrationManager.h"
#include "core/input/MobileController.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/data/ResourceCache.h"
#include "engine/input/InputPlayer.h"
#include "engine/render/CameraFilter.h"
#include "engine/render/RenderSystem.h"
#include "engine/store/KeyValueFile.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "flow/hud/MetersStealth.h"
#include "flow/settings/ConfigDefaults.h"
#include "tests/scenarios/HouseScenario.h"

namespace nh::test {
namespace {

using OrsolinClone::FirstPersonController;

// The settings file "Config" in the player's data folder, read when the house starts: the game writes
// the fresh values on a first run and applies whatever the file holds.
class SettingsInHouseTest : public HouseScenario {
protected:
    void Enter() {
        LoadHouse();
        Play(0.5f);
        player = GameObject::Find("Player");
        ASSERT_NE(player, nullptr);
        body = player->GetComponent<FirstPersonController>();
        camera = Camera::main();
        ASSERT_TRUE(body && camera);
        // The checks read levels the game has set, so this has to be the very mixer the house
        // plays through, not a fresh copy.
        mixer = Resources::Load<AudioMixer>("Game");
        ASSERT_TRUE(mixer);
    }
    float Mixer(const char* parameter) const {
        // No level checked here is near 999, so a parameter that is not found cannot pass by
        // chance.
        float value = 999;
        EXPECT_TRUE(mixer->GetFloat(parameter, value)) << parameter;
        return value;
    }
    template <class T>
    T& Filter() {
        // Looks on the main camera and dereferences at once, so T must be a component the camera
        // of the house carries.
        return *camera->GetComponent<T>();
    }
    // Takes the first one found, so the house must hold at least one set of meters.
    Global::Ui::MetersStealth& Meters() { return *FindObjectsOfType<Global::Ui::MetersStealth>(true)[0]; }

    GameObject* player = nullptr;
    FirstPersonController* body = nullptr;
    Camera* camera = nullptr;
    std::shared_ptr<AudioMixer> mixer;
};

TEST_F(SettingsInHouseTest, AFirstRunWritesTheFreshSettingsAndPlaysByThem) {
    Enter();
    ASSERT_TRUE(std::filesystem::exists(data / "Config"));
    const KeyValueFile disk(FileSettings{.name = "Config"});
    // The fallback 0 differs from the expected 5, and from the -80 below, so a key that was not
    // written fails the check.
    EXPECT_EQ(disk.Load<int>("resolution", 0), 5);
    EXPECT_FLOAT_EQ(disk.Load<float>("compressionAudio", 0), -80);
    // The house turns performance mode on: 30 frames a second on every second refresh.
    EXPECT_EQ(QualitySettings::vSyncCount(), 2);
    EXPECT_EQ(Application::targetFrameRate(), 30);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 70);
    EXPECT_FLOAT_EQ(Filter<Gamma>().gamma, 2);
    EXPECT_TRUE(Filter<MotionBlurFilter>().enabled());
    EXPECT_FLOAT_EQ(Mixer("VolumeMaster"), -16);
    EXPECT_FLOAT_EQ(Mixer("Compressor"), -80);
    EXPECT_FLOAT_EQ(body->mouseLook.XSensitivity, 5) << "the console flag's fresh sensitivity";
    EXPECT_FLOAT_EQ(Meters().canvasGroup->alpha, 1);
    EXPECT_EQ(RenderSystem::Of(world()).qualityLevel(), 3);
}

TEST_F(SettingsInHouseTest, ASettingsFileWithEveryKeyChangedAppliesEach) {
    KeyValueFile& config = SaveFile::GetConfig();
    // Each value differs from what a fresh start gives wherever the first test checks the same
    // setting, such as 84 against 70 for the field of view, so a key that is ignored shows up.
    const char* const assignments[] = {"resolution=9",
                                       "fullScreen=false",
                                       "vSync=true",
                                       "frameLimit=4",
                                       "gamma=1.5",
                                       "fovCam=84",
                                       "MotionBlur=false",
                                       "TextureStretching=true",
                                       "StealthMeters=false",
                                       "crtFormat=1",
                                       "videoFormat=3",
                                       "Vibration=false",
                                       "invertY=true",
                                       "lookSensitivity=3.5",
                                       "smoothLook=true",
                                       "headBob=false",
                                       "crouchToggle=false",
                                       "masterAudio=-30",
                                       "fxAudio=-10",
                                       "musicAudio=-20",
                                       "jumpscareAudio=-5",
                                       "compressionAudio=-40",
                                       "highPitchAudio=false",
                                       "quality=1",
                                       "TouchControlType=true",
                                       "textAbove=true",
                                       "CurrentLanguage=0"};
    std::string error;
    // Goes through the same text form, key=value, for numbers and flags alike; a line that is
    // refused stops the test and prints the reason.
    for (const char* a : assignments) ASSERT_TRUE(GraphTasks::SetConfigFromText(config, a, error)) << error;
    // Sync puts the keys on disk and Reset drops the store held in memory, so the house has to
    // read them from the file. The config reference must not be used after the Reset.
    ASSERT_TRUE(config.Sync());
    SaveFile::Reset();

    Enter();
    EXPECT_EQ(RenderSystem::Of(world()).qualityLevel(), 1);
    EXPECT_TRUE(MobileController::VHSMode);
    EXPECT_FALSE(Filter<MotionBlurFilter>().enabled());
    EXPECT_FLOAT_EQ(Meters().canvasGroup->alpha, 0);
    EXPECT_TRUE(Filter<CRT>().enabled()) << "CRT option 1";
    EXPECT_TRUE(Filter<VHSPostProcessEffectModified>().enabled()) << "video option 3: the tape";
    EXPECT_FALSE(Filter<PixelNostalgia>().enabled());
    EXPECT_FALSE(Filter<cPrecision>().enabled());
    // The single key invertY has to reach both the mouse and the joystick.
    EXPECT_TRUE(InputSystem::Of(world()).player().GetAxisInvert(ControllerType::Mouse, "Look Vertical"));
    EXPECT_TRUE(InputSystem::Of(world()).player().GetAxisInvert(ControllerType::Joystick, "Look Vertical"));
    EXPECT_FLOAT_EQ(body->mouseLook.XSensitivity, 3.5f);
    // lookSensitivity is one key for both axes.
    EXPECT_FLOAT_EQ(body->mouseLook.YSensitivity, 3.5f);
    EXPECT_TRUE(body->mouseLook.isSmooth);
    EXPECT_FALSE(body->useHeadBobSetting);
    EXPECT_FALSE(body->CrouchToggleHold);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 84);
    EXPECT_FLOAT_EQ(Filter<Gamma>().gamma, 1.5f);
    EXPECT_FALSE(VibrationManager::VibrationEnabled);
    // Pairs each mixer parameter with the level its key should give. One key can drive several:
    // masterAudio sets both master volumes, and fxAudio sets foley, underwater and radio. Turning
    // highPitchAudio off shows as -80.
    struct Level {
        const char* parameter;
        float db;
    } levels[] = {{"VolumeVhsMaster", -30},  {"VolumeMaster", -30}, {"VolumeFoley", -10},
                  {"VolumeUnderwater", -10}, {"VolumeRadio", -10},  {"VolumeMusic", -20},
                  {"VolumeJumpscare", -5},   {"Compressor", -40},   {"HighPitch", -80}};
    for (const Level& l : levels) EXPECT_FLOAT_EQ(Mixer(l.parameter), l.db) << l.parameter;
    // Every sound of the house plays through the mixer: master, tape master and effects add up.
    AudioSource* any = FindObjectsOfType<AudioSource>()[0];
    ASSERT_NE(any, nullptr);
    EXPECT_EQ(any->routedOutput(AudioSystem::Of(world())), mixer->FindGroup("Foley"));
    // Decibels add along the chain: -30 for the master, -30 for the tape master and -10 for the
    // effects make -70.
    EXPECT_NEAR(mixer->FindGroup("Foley")->EffectiveGain(), AudioMixer::DbToGain(-70), 1e-6f);
    // Performance mode keeps its own pacing whatever "vSync" and "frameLimit" say.
    EXPECT_EQ(QualitySettings::vSyncCount(), 2);
    EXPECT_EQ(Application::targetFrameRate(), 30);
    // The menu-only keys are kept as they were.
    const KeyValueFile disk(FileSettings{.name = "Config"});
    EXPECT_EQ(disk.Load<int>("resolution", 0), 9);
    // The fallback is true, so only a stored false can pass.
    EXPECT_FALSE(disk.Load<bool>("fullScreen", true));
}

TEST_F(SettingsInHouseTest, ADamagedSettingsFileIsKeptAsideAndThePlayerPlaysOnTheDefaults) {
    // The house has not run yet, so the data folder may not exist, and the stream would not create
    // it.
    std::filesystem::create_directories(data);
    // The stream is a temporary that closes at the end of this statement, so the bytes are in the
    // file before the house reads it.
    std::ofstream(data / "Config", std::ios::binary) << "NHKVSTOR garbage where the settings were";
    Enter();
    EXPECT_TRUE(std::filesystem::exists(data / "Config.bak")) << "the damaged file is kept";
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Key-value file 'Config'"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "it was kept as"));
    // The same values a first run gives, so nothing from the damaged file has reached the game.
    EXPECT_FLOAT_EQ(camera->fieldOfView, 70);
    EXPECT_FLOAT_EQ(Mixer("VolumeMaster"), -16);
    EXPECT_TRUE(std::filesystem::exists(data / "Config")) << "fresh settings written beside the kept one";
}

TEST_F(SettingsInHouseTest, AKeyOfTheWrongTypeIsNamedAndReadAsItsDefault) {
    KeyValueFile& config = SaveFile::GetConfig();
    // The template argument sets the stored type, so the whole number 90 is kept as a float, the
    // type this key should have.
    config.Save<float>("fovCam", 90);
    // Wrong in type, while videoFormat below has the right type and a value outside its range; the
    // two give different warnings.
    config.Save<std::string>("masterAudio", "loud");
    config.Save<int>("videoFormat", 12);
    ASSERT_TRUE(config.Sync());
    SaveFile::Reset();
    Enter();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Key-value file 'Config': key 'masterAudio' holds string, not float"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Key-value file 'Config': key 'videoFormat' holds 12, outside 0..4"));
    // The fresh level of a first run: a text in place of a number counts as if the key were not
    // there.
    EXPECT_FLOAT_EQ(Mixer("VolumeMaster"), -16);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 90) << "the other keys still apply";
    EXPECT_FALSE(Filter<PixelNostalgia>().enabled());
}

} // namespace
} // namespace nh::test
