/*
 * Builds the settings menu's label texts from the stored configuration and moves single settings
 * to their next value when an entry is pressed. The toggles read a key, step or flip it, save it
 * to the shared config store and end with success without redrawing the menu's full set of labels.
 * WriteLabels later reads the same keys with fallbacks that have to agree with those of the
 * toggles. Two labels, sync and frame limit, come from the engine instead, so a changed setting
 * must be applied before the labels are written. The static touch layout flag is shared between
 * the label writer and its toggle.
 */
#include "flow/settings/SettingsMenuTasks.h"

#include "core/haptics/VibrationManager.h"
#include "core/hub/Message.h"
#include "core/input/MobileController.h"
#include "core/language/LanguageController.h"
#include "core/language/LocalizerTool.h"
#include "core/save/SaveFile.h"
#include "core/tables/SaveKeys.h"
#include "engine/base/Format.h"
#include "engine/base/Log.h"
#include "engine/base/Mathf.h"
#include "engine/base/NumberFormat.h"
#include "engine/graph/TaskRegistry.h"
#include "engine/object/GameObject.h"
#include "engine/store/KeyValueFile.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TextUtil.h"
#include "flow/audio/SnapshotReferences.h"
#include "flow/settings/ConfigDefaults.h"

using Tessoral::Tools::Language::LanguageController;

namespace GraphTasks {

namespace {

using Apply = ConfigDefaults::Apply;

// Sets up the save files on first use, so a menu task also works when it runs before LoadSettings.
// The reference is to the shared store: a Save through it is seen by the next task that loads the
// key.
nh::KeyValueFile& Config() {
    if (!SaveFile::initialized) SaveFile::InitializeSaveFiles();
    return SaveFile::GetConfig();
}

// Labels are optional in the graph, so an unset one is passed over and the text dropped.
void Write(const nh::Param<nh::Ref<nh::Text>>& label, std::string text) {
    if (nh::Text* target = label.value().Get()) target->SetText(std::move(text));
}

// The upper-cased text of the GUID at `index` of a list of GUIDs; empty when the list has no such entry.
std::string UpperEntry(const nh::Value::List& guids, size_t index) {
    // The index is unsigned, so a negative int cast by a caller becomes a huge number and also
    // ends here with an empty text.
    if (index >= guids.size()) return {};
    // The list can hold values of other types; As gives null for those, and the entry then reads
    // as empty.
    const std::string* guid = guids[index].As<std::string>();
    return guid ? nh::ToUpperText(LanguageController::GetStringForEntryByGUID(*guid)) : std::string();
}

// The filter option stored under `key`, checked against the labels' list: a stored index past it (a
// hand-edited file, or a menu with fewer options) reads as the first option.
size_t StoredOption(std::string_view key, int fallback, const nh::Value::List& guids) {
    // With no entries there is no valid index, and LoadConfigIndex would log a warning for
    // whatever is stored. UpperEntry turns the 0 into an empty text.
    if (guids.empty()) return 0;
    return size_t(LoadConfigIndex(Config(), key, fallback, guids.size()));
}

// What the game reads for each on/off key when the file lacks it.
struct BoolDefault {
    // A view, not a copy: the key text has to outlive the table, which the constants of SaveKeys
    // do.
    std::string_view key;
    bool value;
};
// These values must equal the fallbacks used where the settings are read. If an entry said false
// while the readers assume true, the first press would store true and the player would see no
// change. Full screen takes its value from the fresh settings, as its label does in WriteLabels.
constexpr BoolDefault BoolDefaults[] = {
    {SaveKeys::fullScreen, ConfigDefaults::freshFullScreen},
    {SaveKeys::vSync, Apply::vSync},
    {SaveKeys::motionBlur, Apply::motionBlur},
    {SaveKeys::textureStretching, Apply::textureStretching},
    {SaveKeys::stealthMeters, Apply::stealthMeters},
    {SaveKeys::vibration, Apply::vibration},
    {SaveKeys::invertY, Apply::invertY},
    {SaveKeys::smoothLook, Apply::smoothLook},
    {SaveKeys::headBob, Apply::headBob},
    {SaveKeys::crouchToggle, Apply::crouchToggle},
    {SaveKeys::highPitchAudio, Apply::highPitchAudio},
    {SaveKeys::ControlType, Apply::touchControlType},
    {SaveKeys::textAbove, Apply::textAbove},
};

// The result points into the constant table, so it stays valid and must not be freed. Null means
// the key has no known default, and BoolToggle then falls back to its own parameter.
const BoolDefault* FindBoolDefault(std::string_view key) {
    for (const BoolDefault& entry : BoolDefaults)
        if (entry.key == key) return &entry;
    return nullptr;
}

} // namespace

std::string SettingsLabels::Text(std::string_view guid) { return LanguageController::GetStringForEntryByGUID(guid); }

std::string SettingsLabels::Prefix(std::string_view guid) { return Text(guid) + " "; }

std::string SettingsLabels::OnOff(bool on) { return Text(on ? OnWord : OffWord); }

std::string_view SettingsLabels::QualityName(int level) {
    switch (level) {
    case 2: return QualityMedium;
    case 3: return QualityHigh;
    case 4: return QualityUltra;
    default: return QualityLow;
    }
}

// The result is not clamped: +20 dB would show "125". Rounding to even makes -78 dB (2 x 1.25 =
// 2.5) show "2" and -74 dB (6 x 1.25 = 7.5) show "8".
std::string VolumeDisplayConversion(float decibels) {
    return nh::Str(nh::Mathf::RoundToInt((decibels + 80.0f) * 1.25f));
}

// UpdateUiSettings ------------------------------------------------------------------------------

std::string UpdateUiSettings::OnInit() {
    // Held by the task: the handler goes with it, so a language change after the menu is gone
    // reaches nothing.
    translations_ = Message::UpdateTranslations.Subscribe(this, &UpdateUiSettings::WriteLabels);
    return {};
}

// The labels are complete before the action ends, so the next task in the graph finds them up to
// date.
void UpdateUiSettings::OnExecute() {
    WriteLabels();
    EndAction(true);
}

// Runs from OnExecute and from the language event, so it may be called at times when no graph step
// is active. It saves nothing to the config; besides the labels it changes only the touch layout
// flag.
void UpdateUiSettings::WriteLabels() {
    using L = SettingsLabels;
    nh::KeyValueFile& config = Config();

    // Reloads the static flag from the store before using it, so the label and the next
    // ControlTypeToggle start from the stored layout.
    MobileController::VHSMode = config.Load<bool>(SaveKeys::ControlType, Apply::touchControlType);
    Write(controlTypeText,
          nh::ToUpperText(L::Text(L::TouchLayoutTitle)) + " " +
              nh::ToUpperText(L::Text(MobileController::VHSMode ? L::TouchLayoutTape : L::TouchLayoutStandard)));

    // The number is not range-checked here because QualityName accepts any int: a stored 9 is
    // shown with the lowest level's name.
    const int quality = config.Load<int>(SaveKeys::quality, Apply::quality);
    nh::Log::Info("LOAD QUALITY: ", quality);
    Write(qualityText,
          nh::ToUpperText(L::Text(L::QualityTitle)) + ": " + nh::ToUpperText(L::Text(L::QualityName(quality))));

    // An index outside the list shows the first resolution. The stored value is left alone;
    // ResolutionToggle replaces it on the next press.
    int resolution = config.Load<int>(SaveKeys::resolution, ConfigDefaults::freshResolution);
    if (resolution < 0 || size_t(resolution) >= Resolutions.size()) resolution = 0;
    const ResolutionEntry& size = Resolutions[size_t(resolution)];
    Write(ResolutionText, nh::Str(size.width, "x", size.height));

    Write(FullScreenText,
          L::Prefix(L::FullScreenPrefix) +
              L::Text(config.Load<bool>(SaveKeys::fullScreen, ConfigDefaults::freshFullScreen) ? L::FullScreenWord
                                                                                               : L::WindowedWord));
    // Read from the engine, not from the config, so it shows what is in force. Run before the
    // setting is applied, this would still show the old state. A count of exactly 1 is "on"; any
    // other count reads as "off".
    Write(VsyncText, L::Prefix(L::SyncPrefix) + L::OnOff(nh::QualitySettings::vSyncCount() == 1));
    // A target below 1, such as -1, means no limit and is shown with the off word; 60 is shown as
    // "60".
    const int frameRate = nh::Application::targetFrameRate();
    Write(FrameLimit, L::Prefix(L::FrameLimitPrefix) + (frameRate < 1 ? L::OnOff(false) : nh::Str(frameRate)));
    Write(fovText, nh::Str(config.Load<float>(SaveKeys::fovCam, Apply::fovCam)));
    Write(gammaText, nh::FormatOptionalDecimals(config.Load<float>(SaveKeys::gamma, Apply::gamma), 1));

    // Shared form for the plain on/off labels: prefix, space, on or off word. The fallback passed
    // in must match the key's entry in BoolDefaults.
    const auto onOff = [&](const nh::Param<nh::Ref<nh::Text>>& label, std::string_view prefix, std::string_view key,
                           bool fallback) {
        Write(label, L::Prefix(prefix) + L::OnOff(config.Load<bool>(key, fallback)));
    };
    onOff(motionBlurText, L::MotionBlurPrefix, SaveKeys::motionBlur, Apply::motionBlur);
    onOff(textureStretching, L::TextureStretchingPrefix, SaveKeys::textureStretching, Apply::textureStretching);
    onOff(stealthMetersText, L::StealthMetersPrefix, SaveKeys::stealthMeters, Apply::stealthMeters);
    onOff(TextAboveText, L::TextAbovePrefix, SaveKeys::textAbove, Apply::textAbove);
    onOff(SmoothLook, L::SmoothLookPrefix, SaveKeys::smoothLook, Apply::smoothLook);
    onOff(HeadBob, L::HeadBobPrefix, SaveKeys::headBob, Apply::headBob);
    onOff(HighPitchToggle, L::HighPitchPrefix, SaveKeys::highPitchAudio, Apply::highPitchAudio);
    // Written apart from the onOff helper because its prefix is upper-cased while the on or off
    // word is not.
    Write(VibrationText, nh::ToUpperText(L::Prefix(L::VibrationPrefix)) +
                             L::OnOff(config.Load<bool>(SaveKeys::vibration, Apply::vibration)));

    // Each list is fetched once, so the index is checked against the very list it is then used on.
    const nh::Value::List crt = crtGUIDs.value();
    const nh::Value::List video = videoGUIDs.value();
    // StoredOption first brings the index into range, then UpperEntry looks up its name. With
    // three GUIDs and a stored 1, the second name is shown; a stored 7 is logged and replaced by
    // the fallback.
    Write(CRTText, L::Prefix(L::CrtPrefix) + UpperEntry(crt, StoredOption(SaveKeys::crtFormat, Apply::crtFormat, crt)));
    Write(VideoText, L::Prefix(L::VideoPrefix) +
                         UpperEntry(video, StoredOption(SaveKeys::videoFormat, Apply::videoFormat, video)));

    Write(InvertY, L::Prefix(L::InvertPrefix) +
                       L::Text(config.Load<bool>(SaveKeys::invertY, Apply::invertY) ? L::InvertedWord : L::NormalWord));
    Write(SensitivityLookText,
          nh::FormatOptionalDecimals(config.Load<float>(SaveKeys::lookSensitivity, Apply::lookSensitivity), 2));
    Write(CrouchToggle,
          L::Prefix(L::CrouchPrefix) +
              L::Text(config.Load<bool>(SaveKeys::crouchToggle, Apply::crouchToggle) ? L::ToggledWord : L::HeldWord));

    // A missing volume key shows the menu's own label default, not a value from Apply.
    const auto volume = [&](const nh::Param<nh::Ref<nh::Text>>& label, std::string_view key) {
        Write(label, VolumeDisplayConversion(config.Load<float>(key, ConfigDefaults::menuVolumeLabel)));
    };
    volume(MasterVolume, SaveKeys::masterAudio);
    volume(FxVolume, SaveKeys::fxAudio);
    volume(MusicVolume, SaveKeys::musicAudio);
    volume(JumpscareVolume, SaveKeys::jumpscareAudio);
    volume(CompressionVolume, SaveKeys::compressionAudio);

    // Every label but the touch layout's and the quality's, which keep their authored size.
    const nh::Param<nh::Ref<nh::Text>>* fitted[] = {
        &VibrationText, &ResolutionText,  &FullScreenText,    &VsyncText,      &FrameLimit,
        &fovText,       &gammaText,       &textureStretching, &motionBlurText, &stealthMetersText,
        &CRTText,       &TextAboveText,   &VideoText,         &InvertY,        &SensitivityLookText,
        &SmoothLook,    &HeadBob,         &CrouchToggle,      &MasterVolume,   &FxVolume,
        &MusicVolume,   &JumpscareVolume, &CompressionVolume, &HighPitchToggle};
    // Comes last, so the fitting sees the new texts and not those of the previous language or
    // value.
    for (const auto* label : fitted)
        if (nh::Text* text = label->value().Get()) LocalizerTool::BestFitText(text);
}

// Toggles -----------------------------------------------------------------------------------------

void ControlTypeToggle::OnExecute() {
    // With a controller in the scene the change goes through it; otherwise only the static flag is
    // flipped.
    if (MobileController* touch = MobileController::instance.Get())
        touch->SetControlMode(!MobileController::VHSMode);
    else
        MobileController::VHSMode = !MobileController::VHSMode;
    // Saves the flag as it stands after either branch, so the controller's branch depends on
    // SetControlMode having updated VHSMode by now.
    Config().Save<bool>(SaveKeys::ControlType, MobileController::VHSMode);
    EndAction(true);
}

void QualityToggle::OnExecute() {
    nh::KeyValueFile& config = Config();
    // Steps first and checks afterwards: 4 becomes 5 and wraps to 1, while a stored 0 becomes 1
    // without wrapping. A negative level also restarts at 1.
    int level = config.Load<int>(SaveKeys::quality, Apply::quality) + 1;
    if (level > 4 || level < 1) level = 1;
    // Reached for the new level, so going from 4 to 1 or from 1 to 2 overwrites the player's
    // filter choice. Going up to 3 or 4 leaves the filters as they are and does not bring an
    // earlier choice back.
    if (level <= 2) {
        config.Save<int>(SaveKeys::videoFormat, LowVideoFormat);
        config.Save<int>(SaveKeys::crtFormat, LowCrtFormat);
    }
    config.Save<int>(SaveKeys::quality, level);
    EndAction(true);
}

void ResolutionToggle::OnExecute() {
    nh::KeyValueFile& config = Config();
    int next = config.Load<int>(SaveKeys::resolution, ConfigDefaults::freshResolution) + 1;
    // With five entries, index 4 steps to 5 and wraps to 0. An index far outside the list also
    // restarts at 0, so one press repairs a bad stored value.
    if (next < 0 || size_t(next) >= Resolutions.size()) next = 0;
    config.Save<int>(SaveKeys::resolution, next);
    EndAction(true);
}

// Stores an index into SaveKeys::frameLimits, not a frame rate. The label shows the engine's
// target rate, so it changes only once the new limit has been applied.
void FrameLimitToggle::OnExecute() {
    nh::KeyValueFile& config = Config();
    int next = config.Load<int>(SaveKeys::frameLimit, Apply::frameLimit) + 1;
    if (next < 0 || size_t(next) >= SaveKeys::frameLimits.size()) next = 0;
    config.Save<int>(SaveKeys::frameLimit, next);
    EndAction(true);
}

// The current value comes from the first source that knows it: the stored key, then the table of
// defaults, then the task's own parameter. Its opposite is saved.
void BoolToggle::OnExecute() {
    const std::string& key = SaveKey.value();
    // Matches any key containing this text, with the same capitals, and is worked out anew on each
    // run.
    isVibration = key.find("Vibration") != std::string::npos;
    nh::KeyValueFile& config = Config();
    bool value = false;
    if (config.KeyExists(key)) {
        value = !config.Load<bool>(key, false);
    } else if (const BoolDefault* known = FindBoolDefault(key)) {
        // The key is missing, so what the player sees now is the default. Storing its opposite
        // makes the press visible.
        value = !known->value;
    } else {
        // toggleValue starts as true, so the first press of an unknown key stores false. The key
        // then exists, and later presses flip the stored value instead.
        toggleValue.Set(!toggleValue.value());
        value = toggleValue.value();
    }
    config.Save<bool>(key, value);
    // The manager is told about switching off as well as on. Without one, the setting is still
    // saved.
    if (isVibration)
        if (VibrationManager* rumble = VibrationManager::instance.Get()) rumble->ActivateVibration(value);
    EndAction(true);
}

void VideoFormatToggle::OnExecute() {
    nh::Log::Info("VideoFormatToggle");
    const size_t count = VideoFormats.value().size();
    // Leaves before setFormat, which would otherwise store index 0 over the player's choice
    // although there was nothing to choose. It still ends with success, so the menu graph carries
    // on.
    if (count == 0) {
        nh::Log::Warning("VideoFormatToggle: no options to choose from for '", SaveKey.value(), "'");
        EndAction(true);
        return;
    }
    // The count is that of the option objects, not of the GUIDs. The fallback 0 is valid because
    // the list has at least one entry here.
    int index = LoadConfigIndex(Config(), SaveKey.value(), 0, count);
    // With three options, index 2 steps to 0. With Toggle off the index stays, and setFormat only
    // brings the objects and labels in line with it.
    if (Toggle.value()) index = size_t(index) + 1 >= count ? 0 : index + 1;
    setFormat(index);
    EndAction(true);
}

void VideoFormatToggle::setFormat(int index) {
    const nh::Value::List options = VideoFormats.value();
    // All options are switched off before one is switched on, so two are never active together
    // because of this method. Entries that are not objects, or whose object is gone, are skipped.
    for (size_t i = 0; i < options.size(); ++i)
        if (const auto* object = options[i].As<nh::Ref<nh::GameObject>>())
            if (nh::GameObject* option = object->Get()) option->SetActive(false);
    if (index >= 0 && size_t(index) < options.size())
        if (const auto* object = options[size_t(index)].As<nh::Ref<nh::GameObject>>())
            if (nh::GameObject* option = object->Get()) option->SetActive(true);
    // The GUID list is separate from the option list. If it is shorter, the name is empty and the
    // menu label shows only its prefix.
    const std::string name = UpperEntry(guids.value(), size_t(index));
    Write(uiText, name);
    // Composed just as WriteLabels does it, so the label does not change when the whole menu is
    // rewritten. isVideo has to agree with SaveKey, or the label would name the wrong filter.
    Write(menuText,
          SettingsLabels::Prefix(isVideo.value() ? SettingsLabels::VideoPrefix : SettingsLabels::CrtPrefix) + name);
    Config().Save<int>(SaveKey.value(), index);
    // Called after the save, so anything that reads the config from here on finds the new option.
    if (SnapshotReferences* snapshots = SnapshotReferences::instance.Get()) snapshots->ChangeSnapshot();
}

// Menu selection ----------------------------------------------------------------------------------

void UpdateNewGameSelection::OnExecute() {
    const std::string& key = SaveKeyCheck.value();
    // A flag set in either file unlocks the entry; the achievement file is consulted only when the
    // config does not already say so.
    bool unlocked = Config().Load<bool>(key, false);
    if (!unlocked) unlocked = SaveFile::GetAchievementFile().Load<bool>(key, false);
    if (nh::Button* button = NewGameButton.value().Get()) button->SetInteractable(unlocked);
    std::string text =
        LanguageController::GetStringForEntryByGUID(unlocked ? UnlockedStringGUID.value() : LockedStringGUID.value());
    // The plain strings stand in when the localization lookup yields no text, so the label is not
    // blanked by a missing entry.
    if (text.empty()) text = unlocked ? UnlockedString.value() : LockedString.value();
    Write(NewGameText, std::move(text));
    EndAction(true);
}

void GamepadSelectDefaultSet::OnExecute() {
    // Handlers receive a raw pointer, which is null when no element is set.
    if (Message::Input::UiOnSelectDefault.HasHandlers())
        Message::Input::UiOnSelectDefault.Raise(selectDefault.value().Get());
    EndAction(true);
}

// The strings are the names under which the registry knows the tasks and their fields; they are
// separate from the C++ names, so renaming a member does not rename its parameter.
NH_REGISTER_TASKS(SettingsMenu) {
    using nh::VarKind;
    using nh::VarType;
    // A Value::List does not show its element type in C++, so list parameters are registered with
    // an explicit one: strings for GUIDs, objects for options.
    const VarType guids{VarKind::List, VarKind::String, {}};
    const VarType objects{VarKind::List, VarKind::Object, {}};
    using U = UpdateUiSettings;
    nh::TaskRegistry::Action<U>("UpdateUiSettings")
        .Param("controlTypeText", &U::controlTypeText)
        .Param("qualityText", &U::qualityText)
        .Param("VibrationText", &U::VibrationText)
        .Param("ResolutionText", &U::ResolutionText)
        .Param("FullScreenText", &U::FullScreenText)
        .Param("VsyncText", &U::VsyncText)
        .Param("FrameLimit", &U::FrameLimit)
        .Param("fovText", &U::fovText)
        .Param("gammaText", &U::gammaText)
        .Param("textureStretching", &U::textureStretching)
        .Param("motionBlurText", &U::motionBlurText)
        .Param("stealthMetersText", &U::stealthMetersText)
        .Param("CRTText", &U::CRTText)
        .Param("TextAboveText", &U::TextAboveText)
        .Param("VideoText", &U::VideoText)
        .Param("InvertY", &U::InvertY)
        .Param("SensitivityLookText", &U::SensitivityLookText)
        .Param("SmoothLook", &U::SmoothLook)
        .Param("HeadBob", &U::HeadBob)
        .Param("CrouchToggle", &U::CrouchToggle)
        .Param("MasterVolume", &U::MasterVolume)
        .Param("FxVolume", &U::FxVolume)
        .Param("MusicVolume", &U::MusicVolume)
        .Param("JumpscareVolume", &U::JumpscareVolume)
        .Param("CompressionVolume", &U::CompressionVolume)
        .Param("HighPitchToggle", &U::HighPitchToggle)
        .Param("crtGUIDs", &U::crtGUIDs, guids)
        .Param("videoGUIDs", &U::videoGUIDs, guids)
        .Param("CRTOptions", &U::CRTOptions, objects)
        .Param("VideoOptions", &U::VideoOptions, objects);
    // The four toggles without parameters work on fixed keys.
    nh::TaskRegistry::Action<ControlTypeToggle>("ControlTypeToggle");
    nh::TaskRegistry::Action<QualityToggle>("QualityToggle");
    nh::TaskRegistry::Action<ResolutionToggle>("ResolutionToggle");
    nh::TaskRegistry::Action<FrameLimitToggle>("FrameLimitToggle");
    // isVibration is not registered because OnExecute derives it from SaveKey.
    nh::TaskRegistry::Action<BoolToggle>("BoolToggle")
        .Param("SaveKey", &BoolToggle::SaveKey)
        .Param("toggleValue", &BoolToggle::toggleValue);
    using V = VideoFormatToggle;
    nh::TaskRegistry::Action<V>("VideoFormatToggle")
        .Param("uiText", &V::uiText)
        .Param("menuText", &V::menuText)
        .Param("VideoFormats", &V::VideoFormats, objects)
        .Param("guids", &V::guids, guids)
        .Param("Toggle", &V::Toggle)
        .Param("SaveKey", &V::SaveKey)
        .Param("isVideo", &V::isVideo);
    using N = UpdateNewGameSelection;
    nh::TaskRegistry::Action<N>("UpdateNewGameSelection")
        .Param("NewGameButton", &N::NewGameButton)
        .Param("NewGameText", &N::NewGameText)
        .Param("SaveKeyCheck", &N::SaveKeyCheck)
        .Param("LockedString", &N::LockedString)
        .Param("LockedStringGUID", &N::LockedStringGUID)
        .Param("UnlockedString", &N::UnlockedString)
        .Param("UnlockedStringGUID", &N::UnlockedStringGUID);
    nh::TaskRegistry::Action<GamepadSelectDefaultSet>("GamepadSelectDefaultSet")
        .Param("selectDefault", &GamepadSelectDefaultSet::selectDefault);
}

} // namespace GraphTasks
