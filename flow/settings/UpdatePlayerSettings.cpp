/*
 * Carries the stored settings into the running game objects and brings the menu sliders' values
 * back into the settings file. OnInit prepares the task: it loads the file, finds the player,
 * fills the sliders and records the screen mode as a baseline. OnExecute then applies the whole
 * set at each run. For a continuous value the slider outranks the file, and the number applied is
 * also the number written back; on/off and list choices are read from the file alone. The cached
 * stretch flag and the recorded screen mode let a run skip the steps whose setting has not
 * changed.
 */
#include "flow/settings/UpdatePlayerSettings.h"

#include "core/effects/Gamma.h"
#include "core/haptics/VibrationManager.h"
#include "core/hub/Message.h"
#include "core/input/MobileController.h"
#include "core/platform/PlatformSceneController.h"
#include "core/save/SaveFile.h"
#include "core/tables/InputNames.h"
#include "core/tables/SaveKeys.h"
#include "core/tables/Tags.h"
#include "engine/audio/AudioMixer.h"
#include "engine/base/Log.h"
#include "engine/graph/TaskRegistry.h"
#include "engine/input/InputPlayer.h"
#include "engine/input/InputSystem.h"
#include "engine/object/GameObject.h"
#include "engine/object/World.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraFilter.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/store/KeyValueFile.h"
#include "engine/time/Time.h"
#include "engine/ui/Slider.h"
#include "flow/hud/MetersStealth.h"
#include "flow/settings/ConfigDefaults.h"
#include "player/FirstPersonController.h"

namespace GraphTasks {
namespace {

using Apply = ConfigDefaults::Apply;

nh::KeyValueFile& Config() { return SaveFile::GetConfig(); }

// The slider wins whenever the reference resolves; the fallback counts only without one. Callers
// pass the stored value as fallback, so a missing slider changes nothing: with 75 in the file and
// no slider, 75 is applied and 75 is written back.
float SliderValue(const nh::Param<nh::Ref<nh::Slider>>& slider, float fallback) {
    const nh::Slider* s = slider.value().Get();
    return s ? s->value : fallback;
}

// Uses the setter without notification, so filling the menu is not reported as a change made by
// the player.
void FillSlider(const nh::Param<nh::Ref<nh::Slider>>& slider, std::string_view key, float fallback) {
    if (nh::Slider* s = slider.value().Get()) s->SetValueWithoutNotify(Config().Load<float>(key, fallback));
}

// Gives null for an index past the end, for an element that is not an object reference and for a
// reference that resolves to nothing, so callers need a single null test.
nh::GameObject* OptionAt(const nh::Value::List& options, size_t index) {
    if (index >= options.size()) return nullptr;
    if (const auto* object = options[index].As<nh::Ref<nh::GameObject>>()) return object->Get();
    return nullptr;
}

// The static flag is set even when no controller instance exists; a live controller is told as
// well, because it has its own mode to switch.
void ApplyTouchLayout() {
    MobileController::VHSMode = Config().Load<bool>(SaveKeys::ControlType, Apply::touchControlType);
    if (MobileController* touch = MobileController::instance.Get()) touch->SetControlMode(MobileController::VHSMode);
}

// Either pointer may be null, and each is tested by itself. OnInit and OnExecute share this step
// so that both read the same keys with the same defaults.
void ApplyMotionBlurAndMeters(nh::MotionBlurFilter* blur, Global::Ui::StealthMetersToggle* stealth) {
    if (blur) blur->SetEnabled(Config().Load<bool>(SaveKeys::motionBlur, Apply::motionBlur));
    if (stealth) stealth->ToggleStealthMeters(Config().Load<bool>(SaveKeys::stealthMeters, Apply::stealthMeters));
}

} // namespace

std::string UpdatePlayerSettings::OnInit() {
    // Stays ahead of the first Config() read in this method.
    SaveFile::InitializeSaveFiles();
    player = nh::GameObject::FindWithTag(Tags::Player);
    // Without a tagged player this stays null, and ApplyLook then skips the controller part while
    // still storing the sensitivity.
    firstPersonController = player ? player->GetComponent<OrsolinClone::FirstPersonController>() : nullptr;

    ApplyMotionBlurAndMeters(motionblur.value().Get(), stealth.value().Get());
    ApplyTouchLayout();
    // Called without comparing first. The cached flag starts as false, so with false stored
    // OnExecute would see no change and the materials would never be given their 0.
    textureStretchToggle(Config().Load<bool>(SaveKeys::textureStretching, Apply::textureStretching));
    // The range is set before FillSlider puts the stored value in, so the value meets the final
    // limits. The maximum is replaced only in performance mode; otherwise the slider keeps its
    // own.
    if (nh::Slider* fov = fovSlider.value().Get()) {
        if (PlatformSceneController::PerformanceMode) fov->maxValue = FovMaxPerformance;
        fov->minValue = FovMin;
    }
    FillSlider(fovSlider, SaveKeys::fovCam, Apply::fovCam);
    FillSlider(lookSensitivtySlider, SaveKeys::lookSensitivity, Apply::lookSensitivity);
    FillSlider(gammaSlider, SaveKeys::gamma, Apply::gamma);
    FillSlider(masterAudio, SaveKeys::masterAudio, Apply::masterAudio);
    VibrationManager::VibrationEnabled = Config().Load<bool>(SaveKeys::vibration, Apply::vibration);
    const bool textAbove = Config().Load<bool>(SaveKeys::textAbove, Apply::textAbove);
    // The language camera has the higher depth in both states: 8 against 7 with the text above, 5
    // against 3 without. Keep that order when changing any of the four numbers, here and in
    // OnExecute.
    if (nh::Camera* ui = uiCamera.value().Get()) ui->depth = textAbove ? 7.0f : 3.0f;
    // The language camera too, so the two never stand in the wrong order until the first run.
    if (nh::Camera* language = languageCamera.value().Get()) language->depth = textAbove ? 8.0f : 5.0f;
    FillSlider(fxAudio, SaveKeys::fxAudio, Apply::fxAudio);
    FillSlider(musicAudio, SaveKeys::musicAudio, Apply::musicAudio);
    FillSlider(jumpscareAudio, SaveKeys::jumpscareAudio, Apply::jumpscareAudio);
    FillSlider(compressionAudio, SaveKeys::compressionAudio, Apply::compressionAudio);
    // The raw stored numbers are the baseline for ApplyScreenMode, which does nothing until one of
    // them differs.
    resolutionApplied = Config().Load<int>(SaveKeys::resolution, ConfigDefaults::freshResolution);
    fullScreenApplied = Config().Load<bool>(SaveKeys::fullScreen, ConfigDefaults::freshFullScreen);
    return {};
}

// Runs every step in one go and always ends in success; a null reference never stops the steps
// after it.
void UpdatePlayerSettings::OnExecute() {
    nh::KeyValueFile& config = Config();
    // Comes before ApplyFramePacing, so the sync count set there is the last word whatever the
    // quality level brings with it.
    nh::RenderSystem::Of(nh::World::Current()).SetQualityLevel(config.Load<int>(SaveKeys::quality, Apply::quality));
    ApplyTouchLayout();
    ApplyScreenMode();
    // Raised at every run, even when ApplyScreenMode returned early, and only after a new size has
    // been requested.
    Message::Ui::ResolutionChangeEvent.Raise();
    ApplyFramePacing();
    ApplyMotionBlurAndMeters(motionblur.value().Get(), stealth.value().Get());

    const float fov = SliderValue(fovSlider, config.Load<float>(SaveKeys::fovCam, Apply::fovCam));
    if (nh::Camera* main = nh::Camera::main()) main->fieldOfView = fov;
    // Stored whether or not there is a main camera, so the slider's value is kept for a scene that
    // has one.
    config.Save<float>(SaveKeys::fovCam, fov);

    const float gammaValue = SliderValue(gammaSlider, config.Load<float>(SaveKeys::gamma, Apply::gamma));
    if (Gamma* filter = gamma.value().Get()) filter->gamma = gammaValue;
    config.Save<float>(SaveKeys::gamma, gammaValue);

    const bool stretch = config.Load<bool>(SaveKeys::textureStretching, Apply::textureStretching);
    if (stretch != textureStretchingCached) textureStretchToggle(stretch);

    ApplyOptions();
    ApplyLook();
    const bool textAbove = config.Load<bool>(SaveKeys::textAbove, Apply::textAbove);
    if (nh::Camera* ui = uiCamera.value().Get()) ui->depth = textAbove ? 7.0f : 3.0f;
    if (nh::Camera* language = languageCamera.value().Get()) language->depth = textAbove ? 8.0f : 5.0f;
    ApplyMixer();
    VibrationManager::VibrationEnabled = config.Load<bool>(SaveKeys::vibration, Apply::vibration);
    EndAction(true);
}

// Performance mode returns early with its two fixed values, so the stored sync and frame limit
// have no effect there.
void UpdatePlayerSettings::ApplyFramePacing() {
    if (PlatformSceneController::PerformanceMode) {
        // The two values agree on a 60 Hz display: one frame for every 2 refreshes gives 60 / 2 =
        // 30, the same as the target rate.
        nh::QualitySettings::SetVSyncCount(PerformanceVSync);
        nh::Application::SetTargetFrameRate(PerformanceFrameRate);
        return;
    }
    // Stored inverted: true asks for no sync.
    nh::QualitySettings::SetVSyncCount(Config().Load<bool>(SaveKeys::vSync, Apply::vSync) ? 0 : 1);
    // The result is used as a subscript with no further check, so the count passed here must be
    // that of the very table indexed below.
    const int limit = LoadConfigIndex(Config(), SaveKeys::frameLimit, Apply::frameLimit, SaveKeys::frameLimits.size());
    nh::Application::SetTargetFrameRate(SaveKeys::frameLimits[size_t(limit)]);
}

// Acts only when the stored pair differs from the last one recorded. If the task started with
// resolution 2 in full screen and the file now holds 3, the new pair is recorded and the window
// set; the next run finds 3 on both sides and returns.
void UpdatePlayerSettings::ApplyScreenMode() {
    const int resolution = Config().Load<int>(SaveKeys::resolution, ConfigDefaults::freshResolution);
    const bool fullScreen = Config().Load<bool>(SaveKeys::fullScreen, ConfigDefaults::freshFullScreen);
    if (resolution == resolutionApplied && fullScreen == fullScreenApplied) return;
    resolutionApplied = resolution;
    fullScreenApplied = fullScreen;
    // The comparison above works on the raw stored number, while the table lookup goes through
    // LoadConfigIndex with the table's size.
    const ResolutionEntry& size = Resolutions[size_t(
        LoadConfigIndex(Config(), SaveKeys::resolution, ConfigDefaults::freshResolution, Resolutions.size()))];
    nh::Screen::SetResolution(size.width, size.height, fullScreen);
}

// Leaves at most one chosen object active per list. With three CRT entries and a stored index of
// 1, entries 0, 1 and 2 go off and entry 1 comes back on. Both lists are cleared before either
// choice is switched on; otherwise clearing the second list could switch off an object just chosen
// from the first.
void UpdatePlayerSettings::ApplyOptions() {
    const nh::Value::List video = VideoOptions.value();
    const nh::Value::List crt = CRTOptions.value();
    for (size_t i = 0; i < video.size(); ++i)
        if (nh::GameObject* option = OptionAt(video, i)) option->SetActive(false);
    for (size_t i = 0; i < crt.size(); ++i)
        if (nh::GameObject* option = OptionAt(crt, i)) option->SetActive(false);
    // An empty list has no valid index, so the lookup is skipped altogether.
    if (!crt.empty())
        if (nh::GameObject* option =
                OptionAt(crt, size_t(LoadConfigIndex(Config(), SaveKeys::crtFormat, Apply::crtFormat, crt.size()))))
            option->SetActive(true);
    if (!video.empty())
        if (nh::GameObject* option = OptionAt(
                video, size_t(LoadConfigIndex(Config(), SaveKeys::videoFormat, Apply::videoFormat, video.size()))))
            option->SetActive(true);
}

void UpdatePlayerSettings::ApplyLook() {
    nh::KeyValueFile& config = Config();
    nh::InputPlayer& input = nh::InputSystem::Of(nh::World::Current()).player();
    const bool invert = config.Load<bool>(SaveKeys::invertY, Apply::invertY);
    // Joystick and mouse share the one stored choice, so the vertical look axis is inverted on
    // both or on neither.
    for (nh::ControllerType type : {nh::ControllerType::Joystick, nh::ControllerType::Mouse})
        input.SetAxisInvert(type, InputNames::LookVertical, invert);

    const float sensitivity =
        SliderValue(lookSensitivtySlider, config.Load<float>(SaveKeys::lookSensitivity, Apply::lookSensitivity));
    // Stands outside the controller test, so the slider's value is stored even in a scene without
    // a player.
    config.Save<float>(SaveKeys::lookSensitivity, sensitivity);
    if (OrsolinClone::FirstPersonController* controller = firstPersonController.Get()) {
        // One slider drives both axes; horizontal and vertical sensitivity are always equal after
        // a run.
        controller->mouseLook.XSensitivity = sensitivity;
        controller->mouseLook.YSensitivity = sensitivity;
        controller->useHeadBobSetting = config.Load<bool>(SaveKeys::headBob, Apply::headBob);
        controller->mouseLook.isSmooth = config.Load<bool>(SaveKeys::smoothLook, Apply::smoothLook);
        controller->CrouchToggleHold = config.Load<bool>(SaveKeys::crouchToggle, Apply::crouchToggle);
    }
}

// Reads the five levels first and stores them last, both outside the mixer test, so a missing
// mixer loses no slider value.
void UpdatePlayerSettings::ApplyMixer() {
    nh::KeyValueFile& config = Config();
    const float master = SliderValue(masterAudio, config.Load<float>(SaveKeys::masterAudio, Apply::masterAudio));
    const float fx = SliderValue(fxAudio, config.Load<float>(SaveKeys::fxAudio, Apply::fxAudio));
    const float music = SliderValue(musicAudio, config.Load<float>(SaveKeys::musicAudio, Apply::musicAudio));
    const float scares =
        SliderValue(jumpscareAudio, config.Load<float>(SaveKeys::jumpscareAudio, Apply::jumpscareAudio));
    const float compression =
        SliderValue(compressionAudio, config.Load<float>(SaveKeys::compressionAudio, Apply::compressionAudio));
    if (nh::AudioMixer* mixer = audioMixer.value().get()) {
        const bool highPitch = config.Load<bool>(SaveKeys::highPitchAudio, Apply::highPitchAudio);
        // Five levels feed nine parameters. The effects level drives foley, underwater and radio,
        // and also HighPitch while that option is on: at -10 dB HighPitch gets -10, and with the
        // option off it gets -80.
        const std::pair<const char*, float> levels[] = {
            {"VolumeVhsMaster", master}, {"VolumeMaster", master},    {"VolumeFoley", fx},
            {"VolumeUnderwater", fx},    {"VolumeRadio", fx},         {"VolumeMusic", music},
            {"VolumeJumpscare", scares}, {"Compressor", compression}, {"HighPitch", highPitch ? fx : SilentDb}};
        // A parameter the mixer does not accept is only logged; the remaining ones are still set.
        for (const auto& [parameter, db] : levels)
            if (!mixer->SetFloat(parameter, db))
                nh::Log::Warning("UpdatePlayerSettings: mixer '", mixer->name(), "' exposes no parameter '", parameter,
                                 "'");
    }
    config.Save<float>(SaveKeys::masterAudio, master);
    config.Save<float>(SaveKeys::fxAudio, fx);
    config.Save<float>(SaveKeys::musicAudio, music);
    config.Save<float>(SaveKeys::jumpscareAudio, scares);
    config.Save<float>(SaveKeys::compressionAudio, compression);
}

// Records the new state first, so the comparison in OnExecute matches even if no material
// qualifies. The value goes into shared materials, so one used by several renderers is simply
// written again with the same number.
void UpdatePlayerSettings::textureStretchToggle(bool stretch) {
    textureStretchingCached = stretch;
    ++stretchUpdates;
    const float value = stretch ? 1.0f : 0.0f;
    const bool retroShaderPresent = !Ps1Shader.value().empty();
    for (nh::MeshRenderer* renderer : nh::FindObjectsOfType<nh::MeshRenderer>(true))
        for (const auto& material : renderer->sharedMaterials()) {
            // Ps1Shader serves only as an on/off condition here: the name searched for is the
            // constant RetroShader, and a shader name merely containing it also matches.
            if (!material || !retroShaderPresent || material->shaderName().find(RetroShader) == std::string::npos)
                continue;
            material->SetFloat("_Stretch", value);
            // Switched off and on so the renderer takes the new value at once.
            if (renderer->enabled()) {
                // Only renderers already enabled are toggled, so a disabled one is not switched on
                // by this walk.
                renderer->SetEnabled(false);
                renderer->SetEnabled(true);
            }
        }
}

// Each string is the registered parameter name and is independent of the C++ member beside it, so
// renaming a member does not rename the parameter.
NH_REGISTER_TASKS(UpdatePlayerSettings) {
    using nh::VarKind;
    using nh::VarType;
    using T = UpdatePlayerSettings;
    const VarType slider{VarKind::Component, VarKind::None, "Slider"};
    const VarType objects{VarKind::List, VarKind::Object, {}};
    nh::TaskRegistry::Action<T>("UpdatePlayerSettings")
        .Param("fovSlider", &T::fovSlider, slider)
        .Param("lookSensitivtySlider", &T::lookSensitivtySlider, slider)
        .Param("gammaSlider", &T::gammaSlider, slider)
        .Param("masterAudio", &T::masterAudio, slider)
        .Param("fxAudio", &T::fxAudio, slider)
        .Param("musicAudio", &T::musicAudio, slider)
        .Param("jumpscareAudio", &T::jumpscareAudio, slider)
        .Param("compressionAudio", &T::compressionAudio, slider)
        .Param("CRTOptions", &T::CRTOptions, objects)
        .Param("VideoOptions", &T::VideoOptions, objects)
        .Param("audioMixer", &T::audioMixer)
        .Param("gamma", &T::gamma, VarType{VarKind::Component, VarKind::None, "Gamma"})
        .Param("motionblur", &T::motionblur, VarType{VarKind::Component, VarKind::None, "MotionBlurFilter"})
        .Param("stealth", &T::stealth, VarType{VarKind::Component, VarKind::None, "StealthMetersToggle"})
        .Param("Ps1Shader", &T::Ps1Shader)
        .Param("uiCamera", &T::uiCamera, VarType{VarKind::Component, VarKind::None, "Camera"})
        .Param("languageCamera", &T::languageCamera, VarType{VarKind::Component, VarKind::None, "Camera"});
}

} // namespace GraphTasks
