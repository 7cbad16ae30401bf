/*
 * Applies display, look and movement settings and keeps their screen texts in step. Display
 * setters change the engine and then call refreshUi, which reads the engine back, so those texts
 * show what took effect. The other setters write their own Ui field. Resolution and full screen
 * are only tracked and shown here, never switched.
 */
#include "core/settings/Config.h"

#include <algorithm>

#include "core/hub/Message.h"
#include "core/tables/InputNames.h"
#include "engine/base/Format.h"
#include "engine/base/Log.h"
#include "engine/base/StaticResets.h"
#include "engine/input/InputSystem.h"
#include "engine/object/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/time/Time.h"

// The list is spelled out by hand, so a new mutable static in Config or its Ui has to be added
// here too.
NH_STATIC_RESTORE(Config, Session, Config::resolution, Config::crouchLock, Config::speed, Config::LookSensitivity,
                  Config::Ui::Quality, Config::Ui::Resolution, Config::Ui::FullScreen, Config::Ui::AntiAliasing,
                  Config::Ui::Vsync, Config::Ui::InvertMouse, Config::Ui::CrouchLock, Config::Ui::Speed,
                  Config::Ui::SensitivityMouse, Config::Ui::SensitivityController, Config::Ui::CameraSmoothingMouse,
                  Config::Ui::CameraSmoothingController, Config::Ui::VideoFormat, Config::Ui::Crt,
                  Config::Ui::CameraSetting);

// The steps are static (code-facing); scene data only places the component, whose start sets the defaults.
NH_REGISTER(Config, "Config");

namespace {

// Null without a world, which lets the invert calls run before one exists.
nh::InputPlayer* InputPlayer0() {
    nh::World* world = nh::World::CurrentOrNull();
    return world ? &nh::InputSystem::Of(*world).player() : nullptr;
}

bool MouseBindsLookVertical(const nh::InputPlayer& player) {
    for (const auto& bound : player.ElementMapsWithAction(InputNames::LookVertical, false))
        if (bound.controllerType == nh::ControllerType::Mouse) return true;
    return false;
}

} // namespace

bool Config::InvertMouse() {
    nh::InputPlayer* player = InputPlayer0();
    return player && player->GetAxisInvert(nh::ControllerType::Mouse, InputNames::LookVertical);
}

// The axis is written only if a mouse map binds the action. InvertMouseNext flips the flag read
// back from the binding, not this text.
void Config::SetInvertMouse(bool invert) {
    nh::InputPlayer* player = InputPlayer0();
    if (player && MouseBindsLookVertical(*player))
        player->SetAxisInvert(nh::ControllerType::Mouse, InputNames::LookVertical, invert);
    Ui::InvertMouse = invert ? "YES" : "NO";
}

// The event goes out before crouchLock is stored, so a handler should take the new value from the
// argument, not from CrouchLock().
void Config::SetCrouchLock(bool on) {
    Message::Config::CrouchLockToggleEvent.Raise(on);
    Ui::CrouchLock = on ? "TRUE" : "FALSE";
    crouchLock = on;
}

void Config::SetSpeed(bool run) {
    Message::Config::SpeedToggleEvent.Raise(run);
    Ui::Speed = run ? "RUN" : "WALK";
    speed = run;
}

// Both sensitivity setters write the shared LookSensitivity, so the last call decides it, while
// each getter still returns its own device's Ui value.
void Config::SetSensitivityMouse(float value) {
    LookSensitivity = value;
    Ui::SensitivityMouse = value;
}

void Config::SetSensitivityController(float value) {
    LookSensitivity = value;
    Ui::SensitivityController = value;
}

// Raises the same event as the controller setter; the value carries no hint of the device.
void Config::SetCameraSmoothingMouse(float value) {
    Message::Config::RightAxisTurnSmoothingEvent.Raise(value);
    Ui::CameraSmoothingMouse = value;
}

void Config::SetCameraSmoothingController(float value) {
    Message::Config::RightAxisTurnSmoothingEvent.Raise(value);
    Ui::CameraSmoothingController = value;
}

int Config::Quality() { return nh::RenderSystem::Of(nh::World::Current()).qualityLevel(); }

void Config::SetQuality(int level) {
    nh::RenderSystem::Of(nh::World::Current()).SetQualityLevel(level);
    refreshUi();
}

// Wraps at the end of the name list: with six names, level 5 gives next = 6 and so 0, while level
// 2 gives 3.
void Config::QualityNext() {
    const int next = Quality() + 1;
    SetQuality(next >= int(nh::RenderSystem::Of(nh::World::Current()).qualityNames().size()) ? 0 : next);
}

// ConfigData::AntiAlasingToggle steps through this too, so a change here alters both settings
// fronts.
int Config::NextAntiAliasing(int samples) {
    switch (samples) {
    case 0: return 2;
    case 2: return 4;
    case 4: return 8;
    case 8: return 0;
    default: return samples;
    }
}

int Config::AntiAlasing() { return nh::QualitySettings::antiAliasing(); }

void Config::SetAntiAlasing(int samples) {
    nh::QualitySettings::SetAntiAliasing(samples);
    refreshUi();
}

void Config::AntiAlasingNext() { SetAntiAlasing(NextAntiAliasing(AntiAlasing())); }

int Config::Vsync() { return nh::QualitySettings::vSyncCount(); }

void Config::SetVsync(int count) {
    nh::QualitySettings::SetVSyncCount(count);
    refreshUi();
}

// Goes 0, 1, 2 and back to 0; a count outside these, such as 3, also goes to 0.
void Config::VsyncNext() {
    const int now = Vsync();
    SetVsync(now == 0 ? 1 : now == 1 ? 2 : 0);
}

bool Config::FullScreen() { return nh::Screen::fullScreen(); }

// As the settings screen has it: the flag is shown, not changed (the settings tasks switch the screen).
void Config::SetFullScreen(bool) { refreshUi(); }
void Config::FullscreenNext() { refreshUi(); }

void Config::ResolutionSetup() {
    const auto& list = nh::Screen::resolutions();
    if (list.empty()) {
        nh::Log::Info("No screen resolutions");
        resolution = 0;
        return;
    }
    const nh::Resolution now = nh::Screen::currentResolution();
    // Takes the first entry of the current size and ignores refresh rate. With 1280x720, then
    // 1920x1080 at 60 and at 144 Hz, a 1920x1080 screen gives index 1. If nothing matches, the old
    // index stays.
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].width == now.width && list[i].height == now.height) {
            resolution = int(i);
            break;
        }
    }
    refreshUi();
}

void Config::ResolutionNext() {
    const auto& list = nh::Screen::resolutions();
    if (list.empty()) {
        resolution = 0;
        refreshUi();
        return;
    }
    const size_t count = list.size();
    // The stored index may not fit the present list. The empty check above must come first, since
    // std::clamp needs an upper bound not below the lower one.
    const size_t start = size_t(std::clamp(resolution, 0, int(count) - 1));
    size_t index = start;
    // Skip the entries that differ only in refresh rate; a list of one size comes back round to the start.
    for (size_t steps = 0; steps < count; ++steps) {
        const size_t before = index;
        index = (index + 1) % count;
        // Compares neighbours: for sizes A, A, B starting at 0, index 1 is passed over and the
        // loop stops at 2.
        if (list[index].width != list[before].width || list[index].height != list[before].height) break;
    }
    resolution = int(index);
    refreshUi();
}

void Config::refreshUi() {
    const auto& names = nh::RenderSystem::Of(nh::World::Current()).qualityNames();
    const int level = Quality();
    // A level outside the name list gives an empty text, whereas a bad resolution index below
    // leaves the previous text standing.
    Ui::Quality = level >= 0 && size_t(level) < names.size() ? names[size_t(level)] : std::string();
    const auto& list = nh::Screen::resolutions();
    if (resolution >= 0 && size_t(resolution) < list.size())
        Ui::Resolution = nh::Str(list[size_t(resolution)].width, "x", list[size_t(resolution)].height);
    Ui::FullScreen = FullScreen() ? "FULL" : "WINDOW";
    const int samples = AntiAlasing();
    Ui::AntiAliasing = samples <= 0 ? "OFF" : nh::Str(samples, "xMS");
    const int vsync = Vsync();
    Ui::Vsync = vsync == 1 ? "ON" : vsync == 2 ? "EVERY SECOND FRAME" : "OFF";
}

// The order matters for LookSensitivity: the controller call comes last and leaves it at 0.75,
// with the mouse's own value at 0.5. Display settings are not touched.
void Config::Start() {
    SetInvertMouse(false);
    SetCrouchLock(false);
    SetSpeed(false);
    SetSensitivityMouse(0.5f);
    SetSensitivityController(0.75f);
    SetCameraSmoothingMouse(5);
    SetCameraSmoothingController(5);
}
