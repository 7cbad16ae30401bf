#pragma once

#include <string>
#include <string_view>

#include "core/hub/Event.h"
#include "engine/graph/Task.h"
#include "engine/graph/Value.h"
#include "engine/object/Ref.h"

namespace nh {
class Button;
class GameObject;
class Text;
} // namespace nh

namespace GraphTasks {

// The settings menu's tasks. A toggle changes one key of "Config" and nothing else; the menu graph
// then runs UpdatePlayerSettings (apply), UpdateUiSettings (labels) and SaveConfigSettings (disk).

// The localization entries the labels are composed of (the on and off words are the "Menu" file's, the rest
// are in localization/dialogs/settings-menu.json). A prefix is its entry's text and one space.
struct SettingsLabels {
    static constexpr std::string_view OnWord = "7d71b04c-e60f-55d1-8a68-18fa75f2d125";
    static constexpr std::string_view OffWord = "ebc4cd62-ac18-57db-b244-c48aa2b8d10f";
    static constexpr std::string_view FullScreenWord = "0d88bef1-dcb8-5ec1-afea-aaeca1075348";
    static constexpr std::string_view WindowedWord = "4cdd06d3-fa50-51cc-8fb4-b5e067593680";
    static constexpr std::string_view InvertedWord = "7a98f7ef-1e4d-57bc-8100-adb36173f3f8";
    static constexpr std::string_view NormalWord = "1239c6b2-506f-585f-954f-432bd2032c06";
    static constexpr std::string_view ToggledWord = "e097a46d-8855-5583-977f-70d30e016b86";
    static constexpr std::string_view HeldWord = "e31e5290-2f71-590c-83d6-9b741186f353";
    static constexpr std::string_view TouchLayoutStandard = "c434bfd7-0bd1-51a1-8a7a-cf0f4641f8ce";
    static constexpr std::string_view TouchLayoutTape = "8541bb06-963c-5721-b809-b4e09a08a531";
    static constexpr std::string_view QualityLow = "b4e30073-482d-5c1e-9b9a-7828cd4ebe66";
    static constexpr std::string_view QualityMedium = "7f9ddef3-c3d6-5c7f-81dd-c4dd7c1130eb";
    static constexpr std::string_view QualityHigh = "4d7975df-412c-5d83-b220-4af326457b00";
    static constexpr std::string_view QualityUltra = "e80c1b96-f325-5ca5-8d04-2cc40713414c";
    static constexpr std::string_view TouchLayoutTitle = "2ee713f0-feac-5705-be6d-c698c343cd0c";
    static constexpr std::string_view QualityTitle = "dd6defab-ba02-526e-b3b2-4d3c4eae83db";
    static constexpr std::string_view FullScreenPrefix = "1f988365-b598-5b1f-9f06-c6fff99a65ed";
    static constexpr std::string_view SyncPrefix = "2771395a-fedd-50ee-a61e-b314ef08d195";
    static constexpr std::string_view FrameLimitPrefix = "8c4892b8-19ca-5f90-869b-d2ca65f7a8b5";
    static constexpr std::string_view MotionBlurPrefix = "203518c8-1d3a-571b-84b9-c9bd29ef8c5f";
    static constexpr std::string_view TextureStretchingPrefix = "1d65f25c-411f-56b6-8a43-9b289574e467";
    static constexpr std::string_view StealthMetersPrefix = "e7346794-5620-532a-963a-f37f1d8adc31";
    static constexpr std::string_view VibrationPrefix = "e47bcc42-6216-5ed2-84d4-7cecbdeb975c";
    static constexpr std::string_view CrtPrefix = "8ffb890e-03fb-5f11-b3a6-8f26e5b5520a";
    static constexpr std::string_view VideoPrefix = "fbef2bc7-dee7-5cb6-b6ee-f5290a5f9d92";
    static constexpr std::string_view TextAbovePrefix = "7beb25dd-8ca7-5c2e-8f88-3d4234ac17a7";
    static constexpr std::string_view InvertPrefix = "a60a6686-88b3-524e-8f11-e163ed04cedc";
    static constexpr std::string_view SmoothLookPrefix = "6329131a-01cc-56cd-8602-d385a4f3dbdc";
    static constexpr std::string_view HeadBobPrefix = "47c6d45d-b215-5a94-96f2-01dd1f16b082";
    static constexpr std::string_view CrouchPrefix = "58170918-ce3f-58c4-b271-c40d852cb349";
    static constexpr std::string_view HighPitchPrefix = "814900b3-8507-5191-965d-8d3f5cee3e0f";

    // The text of the entry, in the active language.
    static std::string Text(std::string_view guid);
    // The entry's text followed by one space.
    static std::string Prefix(std::string_view guid);
    static std::string OnOff(bool on);
    // The name of a quality level: 0 and 1 (and anything unknown) share the first name.
    static std::string_view QualityName(int level);
};

// A mixer level in decibels as the menu shows it, 0 to 100: (dB + 80) x 1.25, halves to the even
// neighbour. -80 dB shows "0", -16 dB "80", 0 dB "100".
std::string VolumeDisplayConversion(float decibels);

// Writes every label of the menu from "Config" and from the engine's current frame pacing, and again
// whenever the language changes (for as long as the task exists). A missing label is skipped.
class UpdateUiSettings : public nh::ActionTask {
public:
    nh::Param<nh::Ref<nh::Text>> controlTypeText, qualityText, VibrationText, ResolutionText, FullScreenText, VsyncText,
        FrameLimit, fovText, gammaText, textureStretching, motionBlurText, stealthMetersText, CRTText, TextAboveText,
        VideoText, InvertY, SensitivityLookText, SmoothLook, HeadBob, CrouchToggle, MasterVolume, FxVolume, MusicVolume,
        JumpscareVolume, CompressionVolume, HighPitchToggle;
    // Localization GUIDs of the CRT and video filter options, in option order.
    nh::Param<nh::Value::List> crtGUIDs, videoGUIDs;
    // The option objects themselves; the labels do not need them.
    nh::Param<nh::Value::List> CRTOptions, VideoOptions;

    // Rewrites the labels now (what the language change does).
    void WriteLabels();

protected:
    std::string OnInit() override;
    void OnExecute() override;

private:
    Subscription translations_;
};

// Flips the touch layout and stores it under "TouchControlType".
class ControlTypeToggle : public nh::ActionTask {
protected:
    void OnExecute() override;
};

// Steps "quality" through 1, 2, 3, 4; the two lowest levels also pick the plainest filters.
class QualityToggle : public nh::ActionTask {
public:
    static constexpr int LowVideoFormat = 4;
    static constexpr int LowCrtFormat = 1;

protected:
    void OnExecute() override;
};

// Steps "resolution" through the resolution list, back to the first after the last.
class ResolutionToggle : public nh::ActionTask {
protected:
    void OnExecute() override;
};

// Steps "frameLimit" through the frame limits, back to the first after the last.
class FrameLimitToggle : public nh::ActionTask {
protected:
    void OnExecute() override;
};

// Flips the on/off key `SaveKey`. A key the file does not hold yet gets the opposite of the value the
// game reads for it when missing, so the first press always changes what the player sees. Turning
// "Vibration" on gives a short test pulse.
class BoolToggle : public nh::ActionTask {
public:
    nh::Param<std::string> SaveKey;
    // Flipped and stored for a key the game has no default for.
    nh::Param<bool> toggleValue{true};
    bool isVibration = false;

protected:
    void OnExecute() override;
};

// Picks the next CRT or video filter option (or, with `Toggle` off, re-applies the stored one): its
// object is the only one active, both labels name it and it is stored under `SaveKey`.
class VideoFormatToggle : public nh::ActionTask {
public:
    nh::Param<nh::Ref<nh::Text>> uiText, menuText;
    nh::Param<nh::Value::List> VideoFormats;
    nh::Param<nh::Value::List> guids;
    nh::Param<bool> Toggle{true};
    nh::Param<std::string> SaveKey;
    nh::Param<bool> isVideo;

    void setFormat(int index);

protected:
    void OnExecute() override;
};

// The new-game button is pressable exactly when the unlock flag `SaveKeyCheck` is set, in "Config" or
// in the achievement-progress file, and says so.
class UpdateNewGameSelection : public nh::ActionTask {
public:
    nh::Param<nh::Ref<nh::Button>> NewGameButton;
    nh::Param<nh::Ref<nh::Text>> NewGameText;
    nh::Param<std::string> SaveKeyCheck;
    nh::Param<std::string> LockedString, LockedStringGUID, UnlockedString, UnlockedStringGUID;

protected:
    void OnExecute() override;
};

// Announces the element the pad's navigation starts on.
class GamepadSelectDefaultSet : public nh::ActionTask {
public:
    nh::Param<nh::Ref<nh::GameObject>> selectDefault;

protected:
    void OnExecute() override;
};

} // namespace GraphTasks
