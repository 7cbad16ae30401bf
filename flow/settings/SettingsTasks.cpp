/*
 * Loads, checks, resets and saves the game's configuration, as graph tasks and as plain functions
 * that work on a given store. LoadSettings has to come first: it prepares the save files, loads
 * them and reports unusable values once. After that, changes are made in the config store, and
 * SaveConfigSettings syncs it as a separate step. The table of known keys and types serves both
 * the text assignment parser and the check after loading, so a new setting must be added there to
 * be accepted and checked.
 */
#include "flow/settings/SettingsTasks.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/platform/PlatformSceneController.h"
#include "core/save/SaveFile.h"
#include "engine/base/Format.h"
#include "engine/base/Log.h"
#include "engine/base/StaticResets.h"
#include "engine/graph/TaskRegistry.h"
#include "engine/store/KeyValueFile.h"
#include "flow/settings/ConfigDefaults.h"

namespace GraphTasks {

NH_STATIC_RESTORE(LoadSettings, Session, LoadSettings::Loaded);

// With a count of 4, stored values 0 to 3 are returned; 4 or -1 gives a warning and the fallback.
// The fallback is not checked, so callers must pass one that suits their list. The store is not
// corrected, so the warning returns with each read until the key is saved again.
int LoadConfigIndex(const nh::KeyValueFile& config, std::string_view key, int fallback, size_t count) {
    const int stored = config.Load<int>(key, fallback);
    if (stored >= 0 && size_t(stored) < count) return stored;
    nh::Log::Warning("Key-value file '", config.name(), "': key '", key, "' holds ", stored, ", outside 0..",
                     int(count) - 1, "; using ", fallback);
    return fallback;
}

// The type names must be spelled as TypeOf reports them and match the type the key is saved with.
// SetConfigFromText treats anything other than "bool" and "int" as a float.
const std::array<ConfigKey, 27> ConfigKeys{{
    {SaveKeys::resolution, "int"},       {SaveKeys::fullScreen, "bool"},
    {SaveKeys::vSync, "bool"},           {SaveKeys::frameLimit, "int"},
    {SaveKeys::gamma, "float"},          {SaveKeys::fovCam, "float"},
    {SaveKeys::motionBlur, "bool"},      {SaveKeys::textureStretching, "bool"},
    {SaveKeys::stealthMeters, "bool"},   {SaveKeys::crtFormat, "int"},
    {SaveKeys::videoFormat, "int"},      {SaveKeys::vibration, "bool"},
    {SaveKeys::invertY, "bool"},         {SaveKeys::lookSensitivity, "float"},
    {SaveKeys::smoothLook, "bool"},      {SaveKeys::headBob, "bool"},
    {SaveKeys::crouchToggle, "bool"},    {SaveKeys::masterAudio, "float"},
    {SaveKeys::fxAudio, "float"},        {SaveKeys::musicAudio, "float"},
    {SaveKeys::jumpscareAudio, "float"}, {SaveKeys::compressionAudio, "float"},
    {SaveKeys::highPitchAudio, "bool"},  {SaveKeys::quality, "int"},
    {SaveKeys::ControlType, "bool"},     {SaveKeys::textAbove, "bool"},
    {"CurrentLanguage", "int"},
}};

// Takes one "key=value" text. On failure it fills error and leaves the config untouched; on
// success it leaves error as it was.
bool SetConfigFromText(nh::KeyValueFile& config, std::string_view assignment, std::string& error) {
    // "quality=3" splits at 7 into "quality" and "3". Without an equals sign the position is npos
    // and substr returns the whole text as the key, so an unknown key is reported before a missing
    // value.
    const size_t equals = assignment.find('=');
    const std::string_view key = assignment.substr(0, equals);
    const auto known =
        std::find_if(ConfigKeys.begin(), ConfigKeys.end(), [&](const ConfigKey& k) { return k.name == key; });
    if (known == ConfigKeys.end()) {
        error = nh::Str("settings key '", key, "' is not one of the game's settings");
        return false;
    }
    if (equals == std::string_view::npos) {
        error = nh::Str("settings key '", key, "' needs a value: ", key, "=VALUE");
        return false;
    }
    // With the equals sign last, this is an empty view, which the branches below reject.
    const std::string_view text = assignment.substr(equals + 1);
    const char* end = text.data() + text.size();
    if (known->type == "bool") {
        // Only these exact spellings count; "True" and "1" are refused.
        if (text != "true" && text != "false") {
            error = nh::Str("settings key '", key, "' needs true or false, not '", text, "'");
            return false;
        }
        config.Save<bool>(key, text == "true");
    } else if (known->type == "int") {
        int value = 0;
        const auto [stop, problem] = std::from_chars(text.data(), end, value);
        // from_chars stops at the first character it cannot use, so "3x" yields 3 with stop short
        // of the end and is refused. Numbers too large for an int come back as a problem. Only the
        // form is checked; bounds are left to readers such as LoadConfigIndex.
        if (text.empty() || problem != std::errc() || stop != end) {
            error = nh::Str("settings key '", key, "' needs a whole number, not '", text, "'");
            return false;
        }
        config.Save<int>(key, value);
    } else {
        float value = 0;
        const auto [stop, problem] = std::from_chars(text.data(), end, value);
        // from_chars also accepts "inf" and "nan", which the finite check keeps out of the
        // settings.
        if (text.empty() || problem != std::errc() || stop != end || !std::isfinite(value)) {
            error = nh::Str("settings key '", key, "' needs a number, not '", text, "'");
            return false;
        }
        config.Save<float>(key, value);
    }
    return true;
}

// Only logs; the store is const and keeps its values.
void CheckConfigKeys(const nh::KeyValueFile& config) {
    for (const ConfigKey& key : ConfigKeys) {
        const std::string stored = config.TypeOf(key.name);
        // An empty type means the key is absent, which is normal and not reported.
        if (!stored.empty() && stored != key.type)
            nh::Log::Warning("Key-value file '", config.name(), "': key '", key.name, "' holds ", stored, ", not ",
                             key.type, "; the default is used until the setting is changed");
    }
    // Called for its warning alone; the result is dropped. The type test keeps a missing or
    // wrongly typed key from being looked at a second time as an index.
    if (config.TypeOf(SaveKeys::resolution) == "int")
        LoadConfigIndex(config, SaveKeys::resolution, ConfigDefaults::freshResolution, Resolutions.size());
    if (config.TypeOf(SaveKeys::frameLimit) == "int")
        LoadConfigIndex(config, SaveKeys::frameLimit, ConfigDefaults::Apply::frameLimit, SaveKeys::frameLimits.size());
}

void LoadSettings::OnExecute() {
    // Loaded is static and so shared by all instances of the task: later runs skip the loading and
    // end with success.
    if (!Loaded) {
        // The save files are initialized before the stores are fetched, and both stores are
        // fetched before they are synced. The check has to come after the sync to see the loaded
        // values.
        SaveFile::InitializeSaveFiles();
        SaveFile::GetAchievementFile();
        SaveFile::GetConfig();
        SaveFile::SyncAchievements_Load();
        SaveFile::SyncConfig_Load();
        // Said once, at start, while the log is still on: gameplay scenes switch it off.
        CheckConfigKeys(SaveFile::GetConfig());
        // Set last, so the flag is true only after all the steps have been gone through.
        Loaded = true;
    }
    EndAction(true);
}

bool ConfigFileExists::OnCheck() { return SaveFile::FileExists(SaveKeys::filenameConfig); }

// Overwrites existing values. Quality, touch layout, text above, high pitch audio and the language
// are not written and keep what the store holds. Nothing reaches the disk until the config is
// synced.
void WriteFreshSettings(nh::KeyValueFile& config) {
    using D = ConfigDefaults;
    nh::Log::Info("Default Resolution is: ", D::freshResolution);
    config.Save<int>(SaveKeys::resolution, D::freshResolution);
    config.Save<bool>(SaveKeys::fullScreen, D::freshFullScreen);
    config.Save<bool>(SaveKeys::vSync, D::freshVSync);
    config.Save<int>(SaveKeys::frameLimit, D::freshFrameLimit);
    config.Save<float>(SaveKeys::gamma, D::freshGamma);
    config.Save<float>(SaveKeys::fovCam, D::freshFovCam);
    config.Save<bool>(SaveKeys::motionBlur, D::freshMotionBlur);
    config.Save<bool>(SaveKeys::textureStretching, D::freshTextureStretching);
    config.Save<bool>(SaveKeys::stealthMeters, D::freshStealthMeters);
    config.Save<int>(SaveKeys::crtFormat, D::freshCrtFormat);
    config.Save<int>(SaveKeys::videoFormat, D::freshVideoFormat);
    config.Save<bool>(SaveKeys::vibration, D::freshVibration);
    config.Save<bool>(SaveKeys::invertY, D::freshInvertY);
    // The one default that depends on the platform, so isConsole must already be set when this
    // runs.
    config.Save<float>(SaveKeys::lookSensitivity,
                       PlatformSceneController::isConsole ? D::freshLookSensitivityConsole : D::freshLookSensitivity);
    config.Save<bool>(SaveKeys::smoothLook, D::freshSmoothLook);
    config.Save<bool>(SaveKeys::headBob, D::freshHeadBob);
    config.Save<bool>(SaveKeys::crouchToggle, D::freshCrouchToggle);
    config.Save<float>(SaveKeys::masterAudio, D::freshMasterAudio);
    config.Save<float>(SaveKeys::fxAudio, D::freshFxAudio);
    config.Save<float>(SaveKeys::musicAudio, D::freshMusicAudio);
    config.Save<float>(SaveKeys::jumpscareAudio, D::freshJumpscareAudio);
    config.Save<float>(SaveKeys::compressionAudio, D::freshCompressionAudio);
}

void DefaultSettings::OnExecute() {
    WriteFreshSettings(SaveFile::GetConfig());
    EndAction(true);
}

// Needed after DefaultSettings or a menu toggle, which only call Save on the store and do not sync
// it themselves.
void SaveConfigSettings::OnExecute() {
    nh::Log::Info("About to save Config Settings");
    SaveFile::SyncConfig();
    EndAction(true);
}

// Ends with success whatever became of the deletion, so the graph cannot branch on it.
void DeleteSaveFile::OnExecute() {
    SaveFile::DeleteFile(filePath.value());
    EndAction(true);
}

NH_REGISTER_TASKS(Settings) {
    nh::TaskRegistry::Action<LoadSettings>("LoadSettings");
    // Registered as a condition, since it answers through OnCheck and has no action to end.
    nh::TaskRegistry::Condition<ConfigFileExists>("ConfigFileExists");
    nh::TaskRegistry::Action<DefaultSettings>("DefaultSettings");
    nh::TaskRegistry::Action<SaveConfigSettings>("SaveConfigSettings");
    nh::TaskRegistry::Action<DeleteSaveFile>("DeleteSaveFile").Param("filePath", &DeleteSaveFile::filePath);
}

} // namespace GraphTasks
