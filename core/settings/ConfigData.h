#pragma once

#include <string>
#include <vector>

#include "core/hub/Event.h"
#include "engine/render/Screen.h"

// The other static settings front: input type, camera invert, snap-back and sensitivity, screen mode and
// anti-aliasing, each change announced through its own event (raised only when heard).
struct ConfigData {
    enum class InputType { KeyboardMouse = 0, Joystick = 1 };

    static inline int QualityLevelCurrent = 3;
    static std::vector<std::string> QualityLevelNames();
    // The screen's list, read from the display when first needed.
    static inline std::vector<nh::Resolution> Resolutions;
    static inline int ResCurrent = 0;
    static inline bool FullScreenCurrent = true;
    static inline int AaCurrent = 0;
    static inline InputType InputTypeCurrent = InputType::KeyboardMouse;
    static inline bool InvertCameraSetting = false;
    static inline bool SnapBackCameraSetting = false;
    static inline float SensitivityCameraSettingKeyboard = 8;
    static inline float SensitivityCameraSettingXinput = 4;

    static inline Event<std::string> QualityUpdateEvent;
    static inline Event<int, int, bool> ResolutionUpdateEvent;
    static inline Event<int> AntiAlasingUpdateEvent;
    static inline Event<InputType> SwapInputUpdateEvent;
    static inline Event<bool> InvertCameraUpdateEvent;
    static inline Event<bool> SnapBackCameraUpdateEvent;
    static inline Event<float> SensitivityCameraUpdateEvent;

    static void CurrentSettings();
    static void SwapInput(InputType type);
    static void setInvert();
    static void SensitivityCamera(float sensitivity);
    static void InvertCameraToggle();
    static void SnapBackCameraToggle();
    static void ResolutionToggle();
    static void FullScreenToggle();
    static void updateScreen();
    static void AntiAlasingToggle();
    static void LaunchSettings() {}
    static void QualityLevelToggle() {}
};
