/*
 * Holds the current settings in statics and announces changes to them through events. Toggles
 * change the stored value first, then apply or announce it, because the shared helpers setInvert
 * and updateScreen read the statics instead of taking arguments. CurrentSettings sends the stored
 * input and camera values out again without changing them.
 */
#include "core/settings/ConfigData.h"

#include "core/settings/Config.h"
#include "core/tables/InputNames.h"
#include "engine/base/Log.h"
#include "engine/base/StaticResets.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/RenderSystem.h"
#include "engine/time/Time.h"

// Names the data fields only; the events are not in the list.
NH_STATIC_RESTORE(ConfigData, Session, ConfigData::QualityLevelCurrent, ConfigData::Resolutions, ConfigData::ResCurrent,
                  ConfigData::FullScreenCurrent, ConfigData::AaCurrent, ConfigData::InputTypeCurrent,
                  ConfigData::InvertCameraSetting, ConfigData::SnapBackCameraSetting,
                  ConfigData::SensitivityCameraSettingKeyboard, ConfigData::SensitivityCameraSettingXinput);

NH_REGISTER_ENUM_AS(ConfigDataInputType, ConfigData::InputType, "ConfigData.InputType",
                    {"KeyboardMouse", ConfigData::InputType::KeyboardMouse},
                    {"Joystick", ConfigData::InputType::Joystick});

namespace {

// Args is deduced from the event and from the values, so the types must agree exactly: an int
// given to an Event<float> fails to compile instead of being converted.
template <class... Args>
void RaiseIfHeard(Event<Args...>& event, const Args&... args) {
    event.Raise(args...);
}

// Read from the display on first use: statics outlive the world they were read in.
const std::vector<nh::Resolution>& ScreenResolutions() {
    // A filled list is kept and not read again. While it is empty, each call with a world tries
    // the display once more.
    if (ConfigData::Resolutions.empty() && nh::World::CurrentOrNull())
        ConfigData::Resolutions = nh::Screen::resolutions();
    return ConfigData::Resolutions;
}

} // namespace

std::vector<std::string> ConfigData::QualityLevelNames() {
    nh::World* world = nh::World::CurrentOrNull();
    return world ? nh::RenderSystem::Of(*world).qualityNames() : std::vector<std::string>{};
}

// SwapInput already announces the current device's sensitivity, so hearers get that value twice in
// one call and should tolerate the repeat.
void ConfigData::CurrentSettings() {
    SwapInput(InputTypeCurrent);
    setInvert();
    RaiseIfHeard(SnapBackCameraUpdateEvent, SnapBackCameraSetting);
    const float sensitivity = InputTypeCurrent == InputType::KeyboardMouse ? SensitivityCameraSettingKeyboard
                                                                           : SensitivityCameraSettingXinput;
    RaiseIfHeard(SensitivityCameraUpdateEvent, sensitivity);
}

void ConfigData::SwapInput(InputType type) {
    // Must be set before SensitivityCamera, which picks the slot to write by this field. Swapping
    // from keyboard (8) to joystick (4) writes 4 into the joystick slot; set afterwards, the 4
    // would overwrite the keyboard's 8.
    InputTypeCurrent = type;
    RaiseIfHeard(SwapInputUpdateEvent, type);
    if (type == InputType::KeyboardMouse)
        SensitivityCamera(SensitivityCameraSettingKeyboard);
    else if (type == InputType::Joystick)
        SensitivityCamera(SensitivityCameraSettingXinput);
}

void ConfigData::setInvert() {
    InputNames::LookVertical = InvertCameraSetting ? "LookVerticalInvert" : "LookVertical";
    RaiseIfHeard(InvertCameraUpdateEvent, InvertCameraSetting);
}

// Stores into the slot of the device in use and leaves the other as it was; the value is not
// clamped.
void ConfigData::SensitivityCamera(float sensitivity) {
    if (InputTypeCurrent == InputType::KeyboardMouse)
        SensitivityCameraSettingKeyboard = sensitivity;
    else
        SensitivityCameraSettingXinput = sensitivity;
    RaiseIfHeard(SensitivityCameraUpdateEvent, sensitivity);
}

void ConfigData::InvertCameraToggle() {
    InvertCameraSetting = !InvertCameraSetting;
    setInvert();
}

void ConfigData::SnapBackCameraToggle() {
    SnapBackCameraSetting = !SnapBackCameraSetting;
    RaiseIfHeard(SnapBackCameraUpdateEvent, SnapBackCameraSetting);
}

void ConfigData::ResolutionToggle() {
    const auto& list = ScreenResolutions();
    nh::Log::Info("Screen resolutions: ", list.size());
    if (list.empty()) return; // nothing to step through (headless, or a display that lists no modes)
    // With three entries, index 2 goes back to 0. Unlike Config::ResolutionNext, entries that
    // differ only in refresh rate are separate stops, as updateScreen applies the rate too.
    ResCurrent = ResCurrent + 1 >= int(list.size()) ? 0 : ResCurrent + 1;
    updateScreen();
}

void ConfigData::FullScreenToggle() {
    FullScreenCurrent = !FullScreenCurrent;
    updateScreen();
}

void ConfigData::updateScreen() {
    const auto& list = ScreenResolutions();
    // ResCurrent is public, so it is checked here; the negative test comes before the cast, which
    // would turn -1 into a huge index.
    if (ResCurrent < 0 || size_t(ResCurrent) >= list.size()) {
        nh::Log::Warning("ConfigData: no screen resolution ", ResCurrent, " (the screen lists ", list.size(), ")");
        return;
    }
    const nh::Resolution& chosen = list[size_t(ResCurrent)];
    nh::Screen::SetResolution(chosen.width, chosen.height, FullScreenCurrent, chosen.refreshRate);
    RaiseIfHeard(ResolutionUpdateEvent, chosen.width, chosen.height, FullScreenCurrent);
}

// Steps from AaCurrent, not from the engine's count as Config::AntiAlasingNext does, so a count
// set through Config is not picked up here.
void ConfigData::AntiAlasingToggle() {
    AaCurrent = Config::NextAntiAliasing(AaCurrent);
    nh::QualitySettings::SetAntiAliasing(AaCurrent);
    RaiseIfHeard(AntiAlasingUpdateEvent, AaCurrent);
}
