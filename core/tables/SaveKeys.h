/*
 * Collects the strings under which settings and saves are stored, together with the table that
 * turns a stored frame-limit index into a rate. The texts are part of the stored data: changing
 * one means values written under the old text are no longer found by the new one.
 */
#pragma once

#include <array>
#include <string_view>

// File names and keys of the settings and save files.
struct SaveKeys {
    static constexpr std::string_view filenameConfig = "Config";
    static constexpr std::string_view filenameSaveFile = "SaveFile";
    static constexpr std::string_view SaveName = "SaveName";
    // The first slot's text has no digit and equals filenameSaveFile, while the other two end in 1
    // and 2. Building a slot name by appending the index would therefore miss slot 0.
    static constexpr std::string_view SaveFile0 = "SaveFile";
    static constexpr std::string_view SaveFile1 = "SaveFile1";
    static constexpr std::string_view SaveFile2 = "SaveFile2";
    static constexpr std::string_view fovCam = "fovCam";
    // Capitalisation varies between keys, so use the constant rather than retyping the text.
    static constexpr std::string_view motionBlur = "MotionBlur";
    static constexpr std::string_view stealthMeters = "StealthMeters";
    static constexpr std::string_view vibration = "Vibration";
    static constexpr std::string_view ElapsedTime = "ElapsedTime";
    static constexpr std::string_view quality = "quality";
    static constexpr std::string_view ControlType = "TouchControlType";
    static constexpr std::string_view resolution = "resolution";
    static constexpr std::string_view fullScreen = "fullScreen";
    static constexpr std::string_view vSync = "vSync";
    // Holds an index into frameLimits, not a rate: a stored 3 means 60. Inserting an entry in the
    // middle of that table would change what saved indices mean, and an index outside 0 to 6 must
    // be caught before using it.
    static constexpr std::string_view frameLimit = "frameLimit";
    static constexpr std::string_view gamma = "gamma";
    static constexpr std::string_view textureStretching = "TextureStretching";
    static constexpr std::string_view crtFormat = "crtFormat";
    static constexpr std::string_view videoFormat = "videoFormat";
    static constexpr std::string_view textAbove = "textAbove";
    static constexpr std::string_view invertY = "invertY";
    static constexpr std::string_view lookSensitivity = "lookSensitivity";
    static constexpr std::string_view smoothLook = "smoothLook";
    static constexpr std::string_view headBob = "headBob";
    static constexpr std::string_view crouchToggle = "crouchToggle";
    static constexpr std::string_view masterAudio = "masterAudio";
    static constexpr std::string_view fxAudio = "fxAudio";
    static constexpr std::string_view musicAudio = "musicAudio";
    static constexpr std::string_view jumpscareAudio = "jumpscareAudio";
    static constexpr std::string_view compressionAudio = "compressionAudio";
    static constexpr std::string_view highPitchAudio = "highPitchAudio";

    // Frames per second by the index stored under "frameLimit"; -1 means no limit.
    static inline std::array<int, 7> frameLimits = {-1, 20, 30, 60, 120, 144, 240};
};
