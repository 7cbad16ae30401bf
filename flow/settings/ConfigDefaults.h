#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/tables/SaveKeys.h"

namespace nh {
class KeyValueFile;
}

namespace GraphTasks {

// What the settings file "Config" holds. Readers pass their own default at every read and the
// defaults differ between readers on purpose (a missing "vSync" reads as true, a fresh file writes
// false): each reader names its default here, beside the fresh value that DefaultSettings writes.
// docs/settings-format.md lists them side by side.
struct ConfigDefaults {
    // Fresh values, in the order DefaultSettings writes them.
    static constexpr int freshResolution = 5;
    static constexpr bool freshFullScreen = true;
    static constexpr bool freshVSync = false;
    static constexpr int freshFrameLimit = 0;
    static constexpr float freshGamma = 2;
    static constexpr float freshFovCam = 70;
    static constexpr bool freshMotionBlur = true;
    static constexpr bool freshTextureStretching = false;
    static constexpr bool freshStealthMeters = true;
    static constexpr int freshCrtFormat = 0;
    static constexpr int freshVideoFormat = 0;
    static constexpr bool freshVibration = true;
    static constexpr bool freshInvertY = false;
    static constexpr float freshLookSensitivity = 2;
    static constexpr float freshLookSensitivityConsole = 5;
    static constexpr bool freshSmoothLook = false;
    static constexpr bool freshHeadBob = true;
    static constexpr bool freshCrouchToggle = true;
    static constexpr float freshMasterAudio = -16;
    static constexpr float freshFxAudio = 0;
    static constexpr float freshMusicAudio = 0;
    static constexpr float freshJumpscareAudio = 0;
    static constexpr float freshCompressionAudio = -80;

    // Defaults of the apply task (UpdatePlayerSettings) when a key is missing.
    struct Apply {
        static constexpr int quality = 3;
        static constexpr bool touchControlType = false;
        static constexpr bool vSync = true;
        static constexpr int frameLimit = 3;
        static constexpr bool motionBlur = true;
        static constexpr bool stealthMeters = true;
        static constexpr bool textureStretching = false;
        static constexpr float fovCam = 70;
        static constexpr float lookSensitivity = 2;
        static constexpr float gamma = 1;
        static constexpr float masterAudio = -16;
        static constexpr float fxAudio = 0;
        static constexpr float musicAudio = 0;
        static constexpr float jumpscareAudio = 0;
        static constexpr float compressionAudio = 0;
        static constexpr bool highPitchAudio = true;
        static constexpr int crtFormat = 0;
        static constexpr int videoFormat = 0;
        static constexpr bool invertY = false;
        static constexpr bool headBob = true;
        static constexpr bool smoothLook = false;
        static constexpr bool crouchToggle = true;
        static constexpr bool textAbove = false;
        static constexpr bool vibration = true;
    };

    // The menu labels read every volume with this default, so a missing key shows 80 there while the
    // apply task uses 0 dB for effects, music, jump scares and compression.
    static constexpr float menuVolumeLabel = -16;
    // The player's own camera code (zoom, aim, traps, cut-scenes) and the language at start-up.
    static constexpr float playerFovCam = 70;
    static constexpr int currentLanguage = 0;

    static constexpr int MinDb = -80;
};

// The resolution list the menu cycles through; the fresh index 5 is 1280 x 720.
struct ResolutionEntry {
    int width, height;
};
inline constexpr std::array<ResolutionEntry, 18> Resolutions{{{640, 480},
                                                              {960, 480},
                                                              {1024, 768},
                                                              {1536, 768},
                                                              {960, 720},
                                                              {1280, 720},
                                                              {1440, 1080},
                                                              {1600, 1200},
                                                              {1856, 1392},
                                                              {1920, 1080},
                                                              {1920, 1440},
                                                              {2048, 1536},
                                                              {2560, 1440},
                                                              {2560, 1920},
                                                              {3072, 2304},
                                                              {3200, 1800},
                                                              {3840, 2160},
                                                              {3840, 2880}}};

// An index read from the settings file for a list of `count` entries. A stored value outside the list
// (a hand-edited or damaged file) would index past it: it reads as `fallback` instead, with a warning
// naming the file and the key, and the stored value is left as it is.
int LoadConfigIndex(const nh::KeyValueFile& config, std::string_view key, int fallback, size_t count);

// The fresh value of every key a new installation gets, in their fixed order (into memory only).
void WriteFreshSettings(nh::KeyValueFile& config);

// Every key of "Config" with its stored type: "int", "bool" or "float".
struct ConfigKey {
    std::string_view name;
    std::string_view type;
};
extern const std::array<ConfigKey, 27> ConfigKeys;

// Stores one "key=value" into the settings file, typed as the key's entry of ConfigKeys (true or false,
// a whole number, a number). False, with `error` naming the key, for an unknown key or a value that
// does not fit; nothing is stored then.
bool SetConfigFromText(nh::KeyValueFile& config, std::string_view assignment, std::string& error);

// Warns, naming the file and the key, of every known key that holds a value of another type (a
// hand-edited or damaged file); readers then use their defaults. The values are left as they are.
void CheckConfigKeys(const nh::KeyValueFile& config);

} // namespace GraphTasks
